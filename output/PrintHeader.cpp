/*
 * Builds the header text of a printed page from an optional stamp line and an optional line of
 * index values. PrintStamp::now() reads the program state and the clock; PrintHeaderText() takes
 * the time from the stamp it is given, so pages printed with one stamp show the same time.
 */
#include "output/PrintHeader.h"

#include "services/state/ProgramIdentity.h"
#include "services/state/ProgramState.h"
#include "services/text/TextLookup.h"

#include <QLocale>

namespace tvx::output {

namespace {

constexpr std::int16_t kTextPage = 67;
constexpr std::int16_t kTextDate = 369;
constexpr std::int16_t kTextTime = 370;
constexpr std::int16_t kTextUser = 12337;
constexpr std::int16_t kTextComputer = 13084;

const QString kSeparator = QStringLiteral("  -  ");

} // namespace

PrintStamp PrintStamp::now() {
    const services::ProgramState& s = services::programState();
    return {services::kProgramTitle, s.VersionText, s.ComputerName, s.UserName,
            QDateTime::currentDateTime()};
}

QString PrintHeaderText(bool stampLine, bool indexInfo, const PrintStamp& stamp,
                        const IndexItems& items, std::optional<PageOf> page) {
    QString header;
    if (stampLine) {
        // The user's own short date and long time.
        const QLocale locale;
        header = stamp.title + u' ' + stamp.version + kSeparator +
                 services::Get_Text(kTextComputer) + QStringLiteral(": ") + stamp.computer +
                 kSeparator + services::Get_Text(kTextUser) + QStringLiteral(": ") + stamp.user +
                 kSeparator + services::Get_Text(kTextDate) + u'/' + services::Get_Text(kTextTime) +
                 QStringLiteral(": ") + locale.toString(stamp.when.date(), QLocale::ShortFormat) +
                 u' ' + locale.toString(stamp.when.time(), QLocale::LongFormat);
        // Page 3 of 12 ends the line with "3/12"; without a page the part is left out.
        if (page) {
            header += kSeparator + services::Get_Text(kTextPage) + QStringLiteral(": ") +
                      QString::number(page->page) + u'/' + QString::number(page->count);
        }
    }
    if (indexInfo) {
        // The break is added even without a stamp line, so the index values stand on the second
        // line either way.
        header += QStringLiteral("\r\n");
        for (const IndexItem& item : items) {
            // An item without a caption is skipped whatever its value; one with a caption prints
            // even when its value is empty.
            if (!item.caption.isEmpty()) {
                header += item.caption + QStringLiteral(": ") + item.value + QStringLiteral("    ");
            }
        }
    }
    return header;
}

} // namespace tvx::output
