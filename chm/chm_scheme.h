#pragma once

#include <QString>
#include <QUrl>

class QWebEngineProfile;

// Compiled help files (.chm) shown in the embedded browser. The engine cannot read them, so
// they are served through a URL scheme of their own whose addresses look like
//   chm:/abs/dir/help.chm/sub/page.htm
// i.e. the file's absolute path followed by the topic's path inside it, percent-encoded. Relative
// links, stylesheets and images of a topic therefore resolve inside the same help file. The path
// is split at the first segment that names an existing help file, so folders named "x.chm" are
// walked through. Topics are local documents; their scripts cannot read other files.
namespace kelmora::chm {

// Registers the help-file scheme with the engine. Must run before the QApplication is constructed.
void RegisterScheme();

// The scheme's name, so the browser layer can allow it among its navigable schemes.
QString SchemeName();

// Serves the scheme on `profile`; the handler is owned by the profile. Idempotent.
void InstallHandler(QWebEngineProfile* profile);

// True when `localPath` names an existing regular file whose extension is ".chm" or ".CHM".
bool IsHelpFile(const QString& localPath);
// The same for a path given as the file system's bytes, which need not be UTF-8.
bool IsNativeHelpFile(const QByteArray& nativePath);

// The address that opens the default topic of the help file at `localPath` (absolute path).
QUrl UrlForFile(const QString& localPath);
// The same for a path given as the file system's bytes, which need not be UTF-8.
QUrl UrlForNativeFile(const QByteArray& nativePath);

} // namespace kelmora::chm
