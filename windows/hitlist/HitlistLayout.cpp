// The hit-list grids' column layout, row heights and font, kept per archive
// in the archive INI: widths in twips (so a width survives a change of
// font), or in the older forms as counts of letters.

#include "archive/config/LibraryConfig.h"
#include "archive/store/ArchiveStore.h"
#include "search/HitListColumns.h"
#include "services/components/IniAccess.h"
#include "services/state/ProgramState.h"
#include "services/text/TextLookup.h"
#include "windows/hitlist/frm_Hitlist.h"

#include "platform/vbrt/Conversion.h"

#include <QFontMetrics>
#include <QHeaderView>

#include <cmath>

namespace tvx::windows {

namespace {

// Section names in the archive INI. The column and Hitlist sections are written with the user
// prefix in front; Archive Settings, which holds the names and lengths of the index fields, is
// read without it.
const QString kColumnSettings = QStringLiteral("Column Settings");
const QString kColumnSettingsPrivate = QStringLiteral("Column Settings Privat");
const QString kHitlistSection = QStringLiteral("Hitlist");
const QString kArchiveSettings = QStringLiteral("Archive Settings");
constexpr int kLayoutColumns = 22;
// Caps only widths read from the twips form. A wider column is saved at its real width and comes
// back at 8500.
constexpr double kWidestColumn = 8500; // twips

QString prefix() {
    return services::programState().ArchiveUserPrefix;
}

QString boolText(bool value) {
    return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

} // namespace

// Fills the program state only; applyFont puts the values on the grids. The normal grid's present
// font family is the fallback when no name is stored.
void frm_Hitlist::readFont() {
    services::ProgramState& s = services::programState();
    services::IniAccess& ini = services::iniAccess();
    const QString section = prefix() + kHitlistSection;
    const QString ini_ = store_.m_IniFile;
    s.HitlistFontName =
        ini.ReadText(section, QStringLiteral("FontName"), grids_[0]->font().family(), ini_);
    s.HitlistFontSize =
        static_cast<float>(ini.ReadInteger(section, QStringLiteral("FontSize"), 8, ini_));
    s.HitlistFontBold = ini.ReadBool(section, QStringLiteral("FontBold"), false, ini_);
    s.HitlistFontUnderline = ini.ReadBool(section, QStringLiteral("FontUnderline"), false, ini_);
    s.HitlistFontItalic = ini.ReadBool(section, QStringLiteral("FontItalic"), false, ini_);
}

// Has to run before the column layout is read, because textWidth measures letters in the normal
// grid's font and widths stored as letter counts depend on it.
void frm_Hitlist::applyFont() {
    const services::ProgramState& s = services::programState();
    QFont font(s.HitlistFontName);
    // Qt accepts only a positive point size, so with a size of 0 or less the font keeps its
    // default size.
    if (s.HitlistFontSize > 0) {
        font.setPointSizeF(s.HitlistFontSize);
    }
    font.setBold(s.HitlistFontBold);
    font.setUnderline(s.HitlistFontUnderline);
    font.setItalic(s.HitlistFontItalic);
    for (HitListView* grid : grids_) {
        grid->setFont(font);
        grid->horizontalHeader()->setFont(font);
    }
}

void frm_Hitlist::setCaptions() {
    struct Caption {
        int column;
        std::int16_t text;
        const char* fixed;
    };
    // A text number of 0 selects the fixed caption instead of a looked-up text. The index field
    // columns are missing here because applyColumnLayout names them from the archive's own
    // settings.
    static const Caption captions[] = {
        {search::RowNumberColumn, 12329, nullptr},
        {search::PagesColumn, 390, nullptr},
        {search::NoteColumn, 12327, nullptr},
        {search::HitsColumn, 12575, nullptr},
        {search::MediaIdColumn, 12733, nullptr},
        {search::FolderNameColumn, 12363, nullptr},
        {search::DisknumberColumn, 0, "Disknumber"},
        {search::ScannedByColumn, 13006, nullptr},
        {search::ScannedOnColumn, 13007, nullptr},
        {search::ChangedByColumn, 13008, nullptr},
        {search::ChangedOnColumn, 13009, nullptr},
        {search::ScanDayColumn, 0, "ScanDateTime"},
        {search::ChangeDayColumn, 0, "LastChangeDateTime"},
        {search::CryptColumn, 0, "Crypt"},
        {search::FromFolderColumn, 13041, nullptr},
        {search::FromUserColumn, 13042, nullptr},
        {search::SentOnColumn, 13043, nullptr},
        {search::SendDayColumn, 0, "SendDate"},
    };
    for (HitListView* grid : grids_) {
        for (const Caption& c : captions) {
            // Skips columns the grid's model does not have, so the table may name more columns
            // than a grid shows.
            if (c.column < grid->ColumnCount()) {
                grid->SetColumnCaption(static_cast<std::int16_t>(c.column),
                                       c.text != 0 ? services::Get_Text(c.text)
                                                   : QString::fromLatin1(c.fixed));
            }
        }
    }
}

// Converts a count of letters to twips, using the advance of that many capital A's. With letters 7
// pixels wide and 15 twips to the pixel, 6 letters give 42 pixels, or 630 twips. The normal grid's
// font serves for both grids, which applyFont gives the same font.
int frm_Hitlist::textWidth(int letters) const {
    if (letters <= 0) {
        return 0;
    }
    const QFontMetrics metrics(grids_[0]->font());
    return static_cast<int>(std::lround(metrics.horizontalAdvance(QString(letters, u'A')) *
                                        grids_[0]->twipsPerPixel()));
}

// Returns true on failure and false once both grids are laid out.
bool frm_Hitlist::Get_ArchivConfig() {
    try {
        services::IniAccess& ini = services::iniAccess();
        const QString file = store_.m_IniFile;
        const QString pre = prefix();
        // Which form the widths are stored in: twips, letters, or one key
        // per column.
        int form = 2;
        std::array<QString, 2> widths;
        widths[0] =
            ini.ReadText(pre + kColumnSettings, QStringLiteral("Column45X"), QString(), file);
        // The normal grid's string decides the form for both grids; the personal grid's string is
        // then read under the same key. The twips key is tried first, so it wins over older keys
        // still in the file.
        if (!widths[0].isEmpty()) {
            form = 0;
            widths[1] = ini.ReadText(pre + kColumnSettingsPrivate, QStringLiteral("Column45X"),
                                     QString(), file);
        } else {
            widths[0] =
                ini.ReadText(pre + kColumnSettings, QStringLiteral("ColumnX"), QString(), file);
            // With neither string present, form stays 2 and applyColumnLayout reads a separate key
            // for each column.
            if (!widths[0].isEmpty()) {
                form = 1;
                widths[1] = ini.ReadText(pre + kColumnSettingsPrivate, QStringLiteral("ColumnX"),
                                         QString(), file);
            }
        }
        const QString rowSection = pre + kHitlistSection;
        const int heights[2] = {
            ini.ReadInteger(rowSection, QStringLiteral("RowHeight Normal"), 255, file),
            ini.ReadInteger(rowSection, QStringLiteral("RowHeight Personal"), 255, file)};
        for (int g = 0; g < 2; ++g) {
            HitListView& grid = *grids_[static_cast<std::size_t>(g)];
            // Heights are stored in twips: the default of 255 at 15 twips to the pixel gives 17
            // pixels. The lower bound of 8 pixels keeps rows visible when the stored height is
            // tiny or zero.
            const int pixels = static_cast<int>(std::lround(heights[g] / grid.twipsPerPixel()));
            grid.verticalHeader()->setDefaultSectionSize(std::max(pixels, 8));
            applyColumnLayout(g, widths[static_cast<std::size_t>(g)], form);
        }
    } catch (const std::exception&) {
        // m_LayoutLoaded is not set on this path, so after a failed first load Save_ColumnSettings
        // leaves the stored layout alone.
        return true;
    }
    m_LayoutLoaded = true;
    return false;
}

// Lays out grid g (0 normal, 1 personal) from its width string, or from single keys when form is
// 2. For each column w is the width in twips and v is nonzero when there is something to show; v
// may also hold a letter count, used only if w stays 0.
void frm_Hitlist::applyColumnLayout(int g, const QString& widths, int form) {
    services::IniAccess& ini = services::iniAccess();
    const QString file = store_.m_IniFile;
    const bool library = services::programState().LibraryMode;
    HitListView& grid = *grids_[static_cast<std::size_t>(g)];
    const double tpp = grid.twipsPerPixel();
    for (int c = 0; c < kLayoutColumns; ++c) {
        int v = 0;
        double w = 0;
        if (form == 0) {
            // Ten digits per column, in hundredths of a twip: "0000150000" is 1500 twips, while
            // "0001000000" is 10000 and is cut to 8500. Ten zeros mean that no width is stored.
            const QString t = widths.mid(10 * c, 10);
            v = t == QStringLiteral("0000000000") ? 0 : 1;
            if (v != 0) {
                w = std::min(vbrt::Val(t) / 100.0, kWidestColumn);
            }
        } else if (form == 1) {
            // Four digits per column, a count of letters: "0012" is the width of 12 letters, and
            // "0000" means no stored width.
            const QString t = widths.mid(4 * c, 4);
            v = t == QStringLiteral("0000") ? 0 : 1;
            if (v != 0) {
                w = textWidth(static_cast<int>(vbrt::Val(t)));
            }
        } else {
            v = ini.ReadInteger(g == 0 ? kColumnSettings : kColumnSettingsPrivate,
                                QStringLiteral("Column") + QString::number(c), 0, file);
            w = textWidth(v);
        }
        // Without a stored width an ordinary column gets a default of 6 letters, the folder name
        // 12. An index field stays at 0 here, because its width may still come from its field
        // length below.
        if (v == 0) {
            if (c >= search::Field1Column && c <= search::Field5Column) {
                w = 0;
            } else {
                w = textWidth(c == search::FolderNameColumn ? 12 : 6);
            }
        }
        if (c >= search::Field1Column && c <= search::Field5Column) {
            if (!library) {
                // The key number is one less than the column number, so field column 3 reads "Name
                // Field2".
                const QString name = ini.ReadText(
                    kArchiveSettings, QStringLiteral("Name Field") + QString::number(c - 1),
                    QString(), file);
                // In the normal grid a field without a name is hidden. The personal grid shows its
                // field columns regardless, under a general caption with the column number.
                if (!name.isEmpty() || g == 1) {
                    grid.SetColumnVisible(static_cast<std::int16_t>(c), true);
                    grid.SetColumnCaption(static_cast<std::int16_t>(c),
                                          g == 0 ? name
                                                 : services::Get_Text(12618) + QString::number(c));
                    // Replaces the stored-width mark in v with the field's length. A stored width
                    // in w still takes precedence, so the length matters only when w is 0.
                    v = ini.ReadInteger(kArchiveSettings,
                                        QStringLiteral("Length Field") + QString::number(c - 1), 0,
                                        file);
                } else {
                    grid.SetColumnVisible(static_cast<std::int16_t>(c), false);
                    grid.SetColumnCaption(static_cast<std::int16_t>(c), QString());
                }
            } else if (c <= archive::LibraryFieldCount()) {
                grid.SetColumnVisible(static_cast<std::int16_t>(c), true);
                // A library field without a stored width counts as 8 letters long, which becomes
                // 16 letters' width below.
                v = 8;
            } else {
                // Both values are cleared, so a width stored for this column cannot bring it back
                // and the step below hides it.
                v = 0;
                w = 0;
            }
        }
        double applied = 0;
        // A known width comes first, then twice the field length: a length of 10 gives 20 letters.
        // With neither, the column is hidden; only index fields get here with both at 0, since
        // other columns received a default above.
        if (w > 0) {
            applied = w;
        } else if (v != 0) {
            applied = textWidth(2 * v);
        } else {
            grid.SetColumnVisible(static_cast<std::int16_t>(c), false);
        }
        if (applied > 0) {
            // Remembers the width in twips before it is rounded to pixels. Save_ColumnSettings
            // falls back on this value for a hidden column.
            widths_[static_cast<std::size_t>(g)][static_cast<std::size_t>(c)] = applied;
            grid.SetColumnWidth(c, std::max(1, static_cast<int>(std::lround(applied / tpp))));
        }
    }
    // Outside library mode the normal grid does without these two columns. Their widths were
    // already remembered in the loop, so hiding them does not lose the widths at the next save.
    if (g == 0 && !library) {
        grid.SetColumnVisible(search::MediaIdColumn, false);
        grid.SetColumnVisible(search::FolderNameColumn, false);
    }
}

void frm_Hitlist::Save_ColumnSettings() {
    // Saving before a layout was loaded would overwrite the stored widths with whatever the grids
    // happen to show.
    if (!m_LayoutLoaded) {
        return;
    }
    const services::ProgramState& s = services::programState();
    services::IniAccess& ini = services::iniAccess();
    const QString file = store_.m_IniFile;
    const QString pre = prefix();
    try {
        for (int g = 0; g < 2; ++g) {
            HitListView& grid = *grids_[static_cast<std::size_t>(g)];
            QString fields;
            for (int c = 0; c < kLayoutColumns; ++c) {
                double twips = widths_[static_cast<std::size_t>(g)][static_cast<std::size_t>(c)];
                // A visible column is measured in the grid, which picks up a width the user
                // dragged. A hidden one has no usable width there and keeps the remembered value.
                if (!grid.isColumnHidden(c)) {
                    twips = grid.columnWidth(c) * grid.twipsPerPixel();
                }
                const long long hundredths = std::llround(twips * 100.0);
                // Pads to the ten digits that applyColumnLayout cuts out again: 100 pixels at 15
                // twips are 1500 twips, written as "0000150000". The 22 columns make a string of
                // 220 digits, in column order.
                fields += (QStringLiteral("0000000000") + QString::number(hundredths)).right(10);
            }
            // Saving writes the twips form whichever form was read, so the next load finds this
            // key first and no longer uses the older ones.
            ini.WriteValue(pre + (g == 0 ? kColumnSettings : kColumnSettingsPrivate),
                           QStringLiteral("Column45X"), fields, file, 150);
        }
        const QString section = pre + kHitlistSection;
        // Turns the row height back into twips, the unit Get_ArchivConfig expects: 17 pixels at 15
        // twips give 255.
        const auto rowHeight = [](HitListView& grid) {
            return QString::number(
                std::lround(grid.verticalHeader()->defaultSectionSize() * grid.twipsPerPixel()));
        };
        ini.WriteValue(section, QStringLiteral("RowHeight Normal"), rowHeight(*grids_[0]), file,
                       150);
        ini.WriteValue(section, QStringLiteral("RowHeight Personal"), rowHeight(*grids_[1]), file,
                       150);
        ini.WriteValue(section, QStringLiteral("FontName"), s.HitlistFontName, file, 150);
        ini.WriteValue(section, QStringLiteral("FontSize"),
                       QString::number(static_cast<double>(s.HitlistFontSize)), file, 150);
        ini.WriteValue(section, QStringLiteral("FontBold"), boolText(s.HitlistFontBold), file, 150);
        ini.WriteValue(section, QStringLiteral("FontUnderline"), boolText(s.HitlistFontUnderline),
                       file, 150);
        ini.WriteValue(section, QStringLiteral("FontItalic"), boolText(s.HitlistFontItalic), file,
                       150);
    } catch (const std::exception&) {
        // A read-only archive keeps its stored layout; nothing else is lost.
    }
}

} // namespace tvx::windows
