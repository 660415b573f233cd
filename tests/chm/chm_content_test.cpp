#include "chm/chm_content.h"

#include <gtest/gtest.h>

namespace kelmora::chm {
namespace {

constexpr char kPolicy[] = "<meta http-equiv=\"Content-Security-Policy\" "
                           "content=\"connect-src 'none'; worker-src 'none'; object-src 'none'\">";

// The policy must come before anything that can run, and after a doctype so that the page keeps
// its rendering mode.
TEST(ContentPolicyTest, PolicyGoesBeforeTheFirstElement) {
    const QByteArray policy(kPolicy);
    const struct {
        const char* name;
        QByteArray page;
        QByteArray expected;
    } cases[] = {
        {"bare", "<p>x", policy + "<p>x"},
        {"doctype", "<!DOCTYPE html>\n<html>", "<!DOCTYPE html>\n" + policy + "<html>"},
        {"lower-case doctype", "<!doctype html><script>", "<!doctype html>" + policy + "<script>"},
        {"byte order mark", "\xEF\xBB\xBF<!DOCTYPE html><p>",
         "\xEF\xBB\xBF<!DOCTYPE html>" + policy + "<p>"},
        {"xml declaration", "<?xml version=\"1.0\"?>\n<!DOCTYPE html><p>",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE html>" + policy + "<p>"},
        // "<!-->" already ends a comment for the HTML parser, so the script would run first
        // if the policy went after the "-->".
        {"comment", "<!--><script>s()</script>-->", policy + "<!--><script>s()</script>-->"},
        {"unterminated doctype", "<!DOCTYPE html", policy + "<!DOCTYPE html"},
        {"empty", "", policy},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WithContentPolicy(c.page), c.expected) << c.name;
    }
}

TEST(ContentPolicyTest, PolicyFollowsTheByteOrderOfUtf16Pages) {
    const QByteArray little = WithContentPolicy(QByteArray("\xFF\xFE<\0p\0", 6));
    const QByteArray big = WithContentPolicy(QByteArray("\xFE\xFF\0<\0p", 6));
    EXPECT_TRUE(little.startsWith(QByteArray("\xFF\xFE<\0m\0e\0t\0a\0", 12)));
    EXPECT_TRUE(big.startsWith(QByteArray("\xFE\xFF\0<\0m\0e\0t\0a", 12)));
    EXPECT_TRUE(little.endsWith(QByteArray(">\0<\0p\0", 6)));
    EXPECT_TRUE(big.endsWith(QByteArray("\0>\0<\0p", 6)));
}

// Only HTML may run scripts as a document; SVG still works as an image.
TEST(MimeTypeTest, ScriptableTypesAreServedAsDocumentsOnlyWhenHtml) {
    const struct {
        const char* path;
        bool asDocument;
        const char* expected;
    } cases[] = {
        {"/a/page.HTM", true, "text/html"},
        {"/toc.hhc", true, "text/html"},
        {"/a.xhtml", true, "text/html"},
        {"/data.xml", true, "text/plain"},
        {"/m.svg", true, "text/plain"},
        {"/m.svg", false, "image/svg+xml"},
        {"/dir.d/noextension", true, "application/octet-stream"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MimeTypeFor(c.path, c.asDocument), c.expected) << c.path;
    }
}

} // namespace
} // namespace kelmora::chm
