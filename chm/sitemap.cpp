#include "chm/sitemap.h"

#include "chm/help_text.h"

#include <QHash>
#include <QRegularExpression>

#include <optional>

namespace kelmora::chm {
namespace {

QHash<QString, QString> Attributes(const QString& text) {
    static const QRegularExpression attribute(QStringLiteral(
        "([A-Za-z_:][-A-Za-z0-9_:.]*)\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>]+))"));
    QHash<QString, QString> attributes;
    for (auto it = attribute.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        QString value = match.captured(2);
        if (value.isNull()) {
            value = match.captured(3);
        }
        if (value.isNull()) {
            value = match.captured(4);
        }
        attributes.insert(match.captured(1).toLower(), DecodeEntities(value));
    }
    return attributes;
}

// The entry being read from one <OBJECT>: its params in order.
class EntryReader {
public:
    void Param(const QString& name, const QString& value) {
        const QString key = name.toLower();
        if (key == u"name") {
            if (entry_.name.isNull()) {
                entry_.name = value.simplified();
            } else {
                pendingName_ = value.simplified();
            }
        } else if (key == u"local") {
            entry_.topics.append({pendingName_, value.trimmed()});
            pendingName_.clear();
        }
    }
    SitemapEntry Take() { return std::move(entry_); }

private:
    SitemapEntry entry_;
    QString pendingName_;
};

} // namespace

std::vector<SitemapEntry> ParseSitemap(const QString& html) {
    static const QRegularExpression tag(QStringLiteral("<(/?)(ul|object|param)\\b([^>]*)>"),
                                        QRegularExpression::CaseInsensitiveOption);
    std::vector<SitemapEntry> root;
    // The lists being filled, outermost first; a nested list belongs to the entry before it.
    std::vector<std::vector<SitemapEntry>*> lists{&root};
    // For each open <UL>: whether it opened a nested list (the outermost one is the root itself,
    // and a list with no entry before it, or beyond the depth limit, stays at its level).
    std::vector<bool> openLists;
    std::optional<EntryReader> reader;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const bool closing = !match.capturedView(1).isEmpty();
        const QString name = match.captured(2).toLower();
        // An object left open ends where the next list or object starts.
        if (reader && name != u"param") {
            lists.back()->push_back(reader->Take());
            reader.reset();
        }
        if (name == u"ul") {
            if (!closing) {
                std::vector<SitemapEntry>* current = lists.back();
                const bool nests =
                    !openLists.empty() && !current->empty() && int(lists.size()) < kMaxSitemapDepth;
                if (nests) {
                    lists.push_back(&current->back().children);
                }
                openLists.push_back(nests);
            } else if (!openLists.empty()) {
                if (openLists.back()) {
                    lists.pop_back();
                }
                openLists.pop_back();
            }
        } else if (name == u"object") {
            const QString type = Attributes(match.captured(3)).value(QStringLiteral("type"));
            if (!closing && type.compare(u"text/sitemap", Qt::CaseInsensitive) == 0) {
                reader.emplace();
            }
        } else if (name == u"param" && reader) {
            const QHash<QString, QString> attributes = Attributes(match.captured(3));
            reader->Param(attributes.value(QStringLiteral("name")),
                          attributes.value(QStringLiteral("value")));
        }
    }
    if (reader) {
        lists.back()->push_back(reader->Take());
    }
    return root;
}

} // namespace kelmora::chm
