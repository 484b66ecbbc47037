/*
 * Appends the stored text of each archive page to one string, under a line with its page number.
 */
#include "output/PageText.h"

#include "pages/PageLoad.h"
#include "pages/PrintHandOver.h"
#include "services/text/TextLookup.h"

namespace tvx::output {

namespace {

constexpr std::int16_t kTextPage = 67;
const QString kCrLf = QStringLiteral("\r\n");

} // namespace

void PageTextRun::addPage(RecordPages& pages, std::int16_t page, std::int16_t count) {
    const LoadedPage loaded = pages.load(page, notices_);
    if (!loaded.loaded()) {
        return;
    }
    text_ += services::Get_Text(kTextPage) + QStringLiteral(": ") + QString::number(page) + u'/' +
             QString::number(count) + kCrLf + pages::pageFileText(loaded.path) + kCrLf;
    // The embedded-document value is no slot to free; any other slot was loaded for this call and
    // is given back here.
    if (loaded.slot != LoadedPage::kEmbeddedDocument) {
        pages::unloadPageSlot(loaded.slot);
    }
}

} // namespace tvx::output
