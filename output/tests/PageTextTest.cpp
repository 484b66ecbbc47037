// Page texts for the clipboard: the page line, the text stored in the page
// file, a line break after each; a page that cannot be loaded adds nothing.

#include "output/PageText.h"
#include "output/tests/PrintFixture.h"
#include "pages/PageLoad.h"
#include "pages/PrintHandOver.h"

#include <QFile>

namespace tvx::test {
namespace {

class PageTextTest : public PrintFixture {};

TEST_F(PageTextTest, PagesGiveTheirLineAndTheirStoredText) {
    const std::int32_t connect = recordWith(4);
    output::RecordPages pages = pagesOf(connect);
    services::Notices none;
    // The pages are loaded only for the paths of their files, which stay valid in the struct after
    // the slots are freed.
    const output::LoadedPage third = pages.load(3, none);
    const output::LoadedPage fourth = pages.load(4, none);
    pages::unloadPageSlot(third.slot);
    pages::unloadPageSlot(fourth.slot);
    const QString thirdText = pages::pageFileText(third.path);
    // Makes sure that the file really holds a text; otherwise the comparison below could pass with
    // nothing between the page lines.
    ASSERT_TRUE(thirdText.startsWith(QStringLiteral("Page 3 of "))) << thirdText.toStdString();

    output::PageTextRun run;
    run.addPage(pages, 3, 12);
    run.addPage(pages, 4, 12);
    // The 12 is the count handed to addPage and not the number of rows, which is 4. Pages are
    // joined in the order they were added.
    EXPECT_EQ(run.text(), QStringLiteral(" 67: 3/12\r\n") + thirdText + QStringLiteral("\r\n") +
                              QStringLiteral(" 67: 4/12\r\n") + pages::pageFileText(fourth.path) +
                              QStringLiteral("\r\n"));
    EXPECT_TRUE(run.notices().empty());
}

TEST_F(PageTextTest, APageWhoseFileIsGoneAddsOnlyItsMessage) {
    const std::int32_t connect = recordWith(2);
    output::RecordPages pages = pagesOf(connect);
    services::Notices none;
    const output::LoadedPage first = pages.load(1, none);
    const output::LoadedPage second = pages.load(2, none);
    pages::unloadPageSlot(first.slot);
    pages::unloadPageSlot(second.slot);
    ASSERT_TRUE(QFile::remove(first.path));

    output::PageTextRun run;
    run.addPage(pages, 1, 2);
    // Not even the page line is added, so it may be written only once the page has loaded.
    EXPECT_EQ(run.text(), QString());
    EXPECT_EQ(noticesWith(run.notices(), 89), 1);
    // The run stays usable after a failed page. The text must start with the line of page 2, which
    // shows that page 1 left nothing behind.
    run.addPage(pages, 2, 2);
    EXPECT_TRUE(run.text().startsWith(QStringLiteral(" 67: 2/2\r\n")));
}

} // namespace
} // namespace tvx::test
