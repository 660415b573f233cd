#include "vcl/browser/page_policy.h"

#include "chm/chm_scheme.h"

#include <QCoreApplication>

namespace vcl {

const std::set<std::string>& NavigableSchemes() {
    static const std::set<std::string> schemes = {"file", "http", "https", "about",
                                                  kelmora::chm::SchemeName().toStdString()};
    return schemes;
}

bool IsNavigableFromPage(const QUrl& url) {
    const std::string scheme = url.scheme().toLower().toStdString();
    return NavigableSchemes().count(scheme) || scheme == "data" || scheme == "blob";
}

bool IsRemoteUrl(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return scheme == u"http" || scheme == u"https" || scheme == u"ws" || scheme == u"wss";
}

QString LeavePageQuestion() {
    return QCoreApplication::translate("QWebEnginePage",
                                       "Are you sure you want to leave this page? Changes that "
                                       "you made may not be saved.");
}

} // namespace vcl
