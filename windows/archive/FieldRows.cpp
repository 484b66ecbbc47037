/*
 * Builds the rows of index fields and turns the archive's field definitions into masks, visibility
 * and automatic values. applyConfiguration has to run before the methods that fill or clear rows,
 * because they choose by m_FieldAttribut and measure with fieldLength. A value reaches a field
 * either by plain setText or through showValue, which also notes value and resulting text in
 * shown_; valueOf and untouched compare with that note later. Previous values go round through
 * m_OldFieldValues: Init_OldFieldValues seeds it from the last record, Save_Textfields refills it
 * from a row, and Do_FieldAction puts it back into fields that keep their value.
 */
#include "windows/archive/FieldRows.h"

#include "windows/common/MaskedDate.h"
#include "windows/common/MaskedValue.h"

#include "services/files/TextEdits.h"
#include "services/text/AnsiText.h"
#include "services/text/TextLookup.h"

#include "controls/button/KVButton.h"
#include "controls/label/KVLabel.h"
#include "controls/maskedtext/KVMaskedText.h"
#include "controls/panels/KVContainer.h"
#include "platform/vbrt/Conversion.h"

#include <QDate>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

namespace tvx::windows {

namespace {

constexpr std::int16_t kTextSearch = 180;
constexpr std::int16_t kTextEdit = 302;
constexpr std::int16_t kTextPostIndex = 13092;

// Page and record buttons of a row: 0 the row's own action (search), 1 and
// 2 previous and next record, 3 clear, 4 and 5 previous and next page.
const std::array<const char16_t*, 6> kButtonGlyphs{u"\u21b5", u"\u21e4", u"\u21e5",
                                                   u"\u2715", u"\u25c0", u"\u25b6"};
// Indexed by the number of the FieldRow, so the order must match that enum; the names end up in
// object names such as txtEdit_0.
const std::array<const char*, 4> kRowNames{"Scan", "Search", "Edit", "Post"};

QString withoutAccessKey(QString text) {
    return text.remove(u'&');
}

// A twip is 1/1440 inch, and the division drops the fraction: 1500 twips at 96 dpi give 144000 /
// 1440 = 100 pixels.
int pixelsOfTwips(const QWidget& w, std::int32_t twips) {
    return static_cast<int>(twips * w.logicalDpiX() / 1440);
}

// Today in the digit positions of the field's mask, whatever the locale.
QString shortDate(const kvcontrols::KVMaskedText& field) {
    return dateForMask(QDate::currentDate(), field.editMask(), false);
}
QString longDate(const kvcontrols::KVMaskedText& field) {
    return dateForMask(QDate::currentDate(), field.editMask(), true);
}

// Takes off blanks at the end only; leading blanks and other white space stay, and a text of
// nothing but blanks becomes empty.
QString trimmedRight(const QString& s) {
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == u' ') {
        --n;
    }
    return s.left(n);
}

} // namespace

// Puts a full run of fill characters in front and cuts from the right, so short and long values
// need no separate cases. With length 5 and "0", "42 " becomes "0000042" and then "00042"; with
// length 4, "123456" keeps "3456".
QString fillField(const QString& value, int length, QChar fill) {
    if (length <= 0) {
        // Leaves early because QString::right returns the whole string for a negative count.
        return QString();
    }
    const QString joined = QString(length, fill) + trimmedRight(value);
    return joined.right(length);
}

QString countedUp(const QString& filled) {
    QString v = filled;
    // Inc_AlnumValue changes its argument in place, hence the copy of the caller's text.
    services::Inc_AlnumValue(v);
    return v;
}

// Every widget gets the panel or a row container as its Qt parent and is deleted with it; the
// pointers kept in rows_ and switches_ own nothing and must not be used after the panel is gone.
FieldRows::FieldRows(QWidget& panel) {
    auto* outer = new QHBoxLayout(&panel);
    outer->setContentsMargins(4, 4, 4, 4);
    auto* switchColumn = new QVBoxLayout;
    outer->addLayout(switchColumn);
    const std::array<QString, 4> switchCaptions{
        QStringLiteral("Scan"), services::Get_Text(kTextSearch),
        withoutAccessKey(services::Get_Text(kTextEdit)), services::Get_Text(kTextPostIndex)};
    for (int i = 0; i < 4; ++i) {
        auto* b = new kvcontrols::KVButton(&panel);
        b->setObjectName(QStringLiteral("cmdCommand1_%1").arg(i));
        b->setCaption(switchCaptions.at(static_cast<std::size_t>(i)));
        // Wide enough for the caption in bold, as the chosen row shows it.
        QFont bold = b->font();
        bold.setBold(true);
        const int captionWidth =
            QFontMetrics(bold).horizontalAdvance(switchCaptions.at(static_cast<std::size_t>(i)));
        b->setMinimumSize(std::max(90, captionWidth + 12), 25);
        switchColumn->addWidget(b);
        switches_.at(static_cast<std::size_t>(i)) = b;
    }
    switchColumn->addStretch(1);

    auto* rowColumn = new QVBoxLayout;
    outer->addLayout(rowColumn, 1);
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        Row& row = rows_[r];
        row.container = new kvcontrols::KVContainer(&panel);
        row.container->setObjectName(QStringLiteral("KVContainer2_%1").arg(r));
        auto* grid = new QGridLayout(row.container);
        grid->setContentsMargins(6, 6, 6, 6);
        const QString name = QString::fromLatin1(kRowNames[r]);
        for (int i = 0; i < 5; ++i) {
            auto* label = new kvcontrols::KVLabel(row.container);
            label->setObjectName(QStringLiteral("lbl%1_%2").arg(name).arg(i));
            label->setCaption(QString());
            label->setMinimumWidth(110);
            auto* field = new kvcontrols::KVMaskedText(row.container);
            field->setObjectName(QStringLiteral("txt%1_%2").arg(name).arg(i));
            field->setMinimumHeight(22);
            grid->addWidget(label, i, 0);
            grid->addWidget(field, i, 1, Qt::AlignLeft);
            row.labels.at(static_cast<std::size_t>(i)) = label;
            row.fields.at(static_cast<std::size_t>(i)) = field;
        }
        auto* buttons = new QHBoxLayout;
        for (int k = 0; k < 6; ++k) {
            auto* b = new kvcontrols::KVButton(row.container);
            b->setObjectName(QStringLiteral("cmd%1_%2").arg(name).arg(k));
            b->setCaption(QString::fromUtf16(kButtonGlyphs.at(static_cast<std::size_t>(k))));
            b->setMinimumSize(34, 25);
            buttons->addWidget(b);
            row.buttons.at(static_cast<std::size_t>(k)) = b;
        }
        buttons->addStretch(1);
        // The five fields take grid rows 0 to 4, so the buttons go into row 5 across both columns.
        grid->addLayout(buttons, 5, 0, 1, 2);
        grid->setColumnStretch(1, 1);
        rowColumn->addWidget(row.container);
        // Only the scan row, number 0, starts visible. The other code tells the row at work by
        // whether its container is hidden.
        row.container->setVisible(r == 0);
    }
    rowColumn->addStretch(1);
}

void FieldRows::applyConfiguration(const archive::ArchiveConfiguration& config) {
    for (std::size_t i = 0; i < 5; ++i) {
        const archive::FieldDefinition& f = config.fields.at(i);
        m_FieldAttribut.at(i) = static_cast<std::int16_t>(f.attribute);
        // Any flag other than 0 is stored as 1, because Test_FieldsOK compares with exactly 1; a
        // definition holding -1 would otherwise go unchecked.
        m_FieldMustExist.at(i) = f.mustExist != 0 ? 1 : 0;
        m_FieldVerifyDate.at(i) = f.verifyDate != 0 ? 1 : 0;
        // A negative length counts as 0. Without a mask of its own the field gets one "*" for each
        // character, so length 3 gives "***".
        const int length = static_cast<int>(std::max<std::int32_t>(f.length, 0));
        m_FieldMask.at(i) = f.mask.isEmpty() ? QString(length, u'*') : f.mask;
        m_FieldMaskChars.at(i) = f.maskChars;
        // A definition without a name means the field is not in use: its label and box are hidden
        // in all four rows, and the boxes keep whatever mask and width they had.
        const bool used = !f.name.isEmpty();
        for (std::size_t r = 0; r < rows_.size(); ++r) {
            Row& row = rows_[r];
            row.labels.at(i)->setCaption(f.name);
            row.labels.at(i)->setVisible(used);
            kvcontrols::KVMaskedText& field = *row.fields.at(i);
            field.setVisible(used);
            if (!used) {
                continue;
            }
            if (r == static_cast<std::size_t>(FieldRow::Search)) {
                // The search row takes any character up to the field length.
                field.setEditMask(QString(length, u'*'));
                field.setCharList(QString());
            } else {
                field.setEditMask(m_FieldMask.at(i));
                field.setCharList(m_FieldMaskChars.at(i));
            }
            const std::int32_t width = config.layout.boxWidth.at(i);
            if (width > 0) {
                field.setFixedWidth(pixelsOfTwips(field, width));
            }
        }
    }
}

int FieldRows::fieldLength(int i) const {
    // Reads rows_ directly because field() is not const. The scan field's length serves for the
    // other rows too.
    return rows_[0].fields.at(static_cast<std::size_t>(i))->maxLength();
}

// The test for postindexMode comes first, so it wins even where that value is 3. The edit row only
// has its empty fields completed, from m_RecordFieldValues; the scan and post-index rows count on
// from their own text and take kept values from m_OldFieldValues.
void FieldRows::Do_FieldAction(std::int16_t mode, bool NoIncrement, std::int16_t postindexMode) {
    const FieldRow target = mode == postindexMode ? FieldRow::PostIndex
                            : mode == 3           ? FieldRow::Edit
                                                  : FieldRow::Scan;
    for (int i = 0; i < 5; ++i) {
        const auto a = static_cast<FieldAttribute>(m_FieldAttribut.at(static_cast<std::size_t>(i)));
        const int n = fieldLength(i);
        kvcontrols::KVMaskedText& f = field(target, i);
        const QString old = m_OldFieldValues.at(static_cast<std::size_t>(i));
        const QString previous = m_RecordFieldValues.at(static_cast<std::size_t>(i));
        // NoIncrement still fills the value to the field length but leaves the number alone: from
        // "41" with length 5 and "0" comes "00041", otherwise that value counted up, "00042".
        auto counted = [&](const QString& from, QChar fill) {
            const QString filled = fillField(from, n, fill);
            return NoIncrement ? filled : countedUp(filled);
        };
        if (target == FieldRow::Edit) {
            // A field of the shown record that holds text is never touched.
            if (!trimmedRight(f.text()).isEmpty()) {
                continue;
            }
            switch (a) {
            case FieldAttribute::Clear:
                f.setText(QString());
                break;
            case FieldAttribute::Keep:
                // Passed as not of the record, so untouched() stays false and the save does not
                // take the carried-over value for one read from this record.
                showValue(target, i, previous, false);
                break;
            case FieldAttribute::Counter:
                // An empty counter of a shown record goes on from the
                // record shown before, as the zero-filled counter does.
                f.setText(counted(previous, u' '));
                break;
            case FieldAttribute::ZeroCounter:
                f.setText(counted(previous, u'0'));
                break;
            case FieldAttribute::ShortDate:
                f.setText(shortDate(f));
                break;
            case FieldAttribute::LongDate:
                f.setText(longDate(f));
                break;
            default:
                break;
            }
            continue;
        }
        // In the post-index row the codes for clearing and for dates leave the text as it is;
        // keeping, counting and zero-filling still work there.
        const bool post = target == FieldRow::PostIndex;
        switch (a) {
        case FieldAttribute::Clear:
            if (!post) {
                f.setText(QString());
            }
            break;
        case FieldAttribute::Keep:
            showValue(target, i, old, false);
            break;
        case FieldAttribute::Counter:
            // Counts from the text now in the field, not from m_OldFieldValues, so each call
            // without NoIncrement moves the number on once more.
            f.setText(counted(f.text(), u' '));
            break;
        case FieldAttribute::ZeroCounter:
            f.setText(counted(f.text(), u'0'));
            break;
        case FieldAttribute::ShortDate:
            if (!post) {
                f.setText(shortDate(f));
            }
            break;
        case FieldAttribute::LongDate:
            if (!post) {
                f.setText(longDate(f));
            }
            break;
        case FieldAttribute::CheckDigit10:
        case FieldAttribute::CheckDigitAlpha:
            if (post) {
                // The scan row gets the same zero-filling from Do_Fieldalign instead.
                f.setText(fillField(f.text(), n, u'0'));
            }
            break;
        default:
            break;
        }
    }
}

// Gruppe has the same numbers as FieldRow. Search and edit fields are simply emptied, while scan
// and post-index fields go by their attribute code. A field that keeps its value (code 1) is
// emptied here too, unlike in Do_FieldAction.
void FieldRows::Do_ClearFields(std::int16_t Gruppe) {
    for (int i = 0; i < 5; ++i) {
        switch (Gruppe) {
        case 0:
        case 3: {
            kvcontrols::KVMaskedText& f =
                field(Gruppe == 0 ? FieldRow::Scan : FieldRow::PostIndex, i);
            switch (m_FieldAttribut.at(static_cast<std::size_t>(i))) {
            case 0:
            case 1:
            case 4:
            case 6:
            case 7:
            case 8:
            case 9:
                f.setText(QString());
                break;
            case 2:
            case 5:
                // Both kinds of counter start again at 1, not yet filled to the field length;
                // Do_Fieldalign pads the scan row.
                f.setText(QStringLiteral("1"));
                break;
            case 3:
                f.setText(shortDate(f));
                break;
            case 11:
                f.setText(longDate(f));
                break;
            default:
                break;
            }
            break;
        }
        case 1:
            field(FieldRow::Search, i).setText(QString());
            break;
        case 2:
            field(FieldRow::Edit, i).setText(QString());
            break;
        default:
            break;
        }
    }
}

// Copies from the row into m_OldFieldValues, so it has to run before Do_FieldAction if a kept
// field is to show the latest entry. valueOf is used rather than the text, so a value the mask
// reshaped is remembered as it was given.
void FieldRows::Save_Textfields(std::int16_t mode, std::int16_t postindexMode) {
    const FieldRow from = mode == postindexMode ? FieldRow::PostIndex : FieldRow::Scan;
    for (int i = 0; i < 5; ++i) {
        m_OldFieldValues.at(static_cast<std::size_t>(i)) = valueOf(from, i);
    }
}

void FieldRows::Do_Fieldalign() {
    for (int i = 0; i < 5; ++i) {
        kvcontrols::KVMaskedText& f = field(FieldRow::Scan, i);
        // isHidden tells only whether the field itself was hidden, so unused fields are skipped
        // while the row is still aligned when its container is not on the screen.
        if (f.isHidden()) {
            continue;
        }
        // fillField drops trailing blanks only; without this trim " 42" would be filled to "00 42"
        // instead of "00042".
        const QString value = f.text().trimmed();
        switch (m_FieldAttribut.at(static_cast<std::size_t>(i))) {
        case 2:
            f.setText(fillField(value, fieldLength(i), u' '));
            break;
        case 5:
        case 6:
        case 7:
            f.setText(fillField(value, fieldLength(i), u'0'));
            break;
        default:
            break;
        }
    }
}

int FieldRows::nonNumericCountField() const {
    for (int i = 0; i < 5; ++i) {
        // Only counters filled with blanks are tested; zero counters (code 5) pass whatever they
        // hold.
        if (m_FieldAttribut.at(static_cast<std::size_t>(i)) != 2) {
            continue;
        }
        if (!vbrt::IsNumeric(rows_[0].fields.at(static_cast<std::size_t>(i))->text())) {
            return i;
        }
    }
    return -1;
}

void FieldRows::showValue(FieldRow r, int i, const QString& value, bool ofRecord) {
    kvcontrols::KVMaskedText& f = field(r, i);
    f.setText(valueForMask(value, f.editMask(), f.charList()));
    // The text is read back from the field after setText, so the later comparison is with what the
    // field really holds, not with what was handed to it.
    shown_.at(static_cast<std::size_t>(r)).at(static_cast<std::size_t>(i)) = {value, f.text(), true,
                                                                              ofRecord};
}

bool FieldRows::showing(FieldRow r, int i) const {
    const Shown& s = shown_.at(static_cast<std::size_t>(r)).at(static_cast<std::size_t>(i));
    // The comparison is by text, not by keystrokes: an entry changed and then typed back the same
    // counts as unchanged.
    return s.set && rows_.at(static_cast<std::size_t>(r)).fields.at(i)->text() == s.text;
}

bool FieldRows::untouched(FieldRow r, int i) const {
    // Both conditions are needed: a previous value placed by Do_FieldAction is still showing, yet
    // it was not read from the record.
    return showing(r, i) &&
           shown_.at(static_cast<std::size_t>(r)).at(static_cast<std::size_t>(i)).ofRecord;
}

QString FieldRows::valueOf(FieldRow r, int i) const {
    if (showing(r, i)) {
        // Returns the value as it was given, so nothing is lost where the mask shortened or
        // reshaped it for display.
        return shown_.at(static_cast<std::size_t>(r)).at(static_cast<std::size_t>(i)).value;
    }
    return rows_.at(static_cast<std::size_t>(r)).fields.at(i)->text();
}

// Without a last record only the previous values are emptied and the rows stay as they are.
// Otherwise counters are prepared with the number after the last record's: "00041" in a zero
// counter of length 5 gives "00042", shown in the scan and post-index rows and remembered.
void FieldRows::Init_OldFieldValues(const std::optional<std::array<dao::Variant, 5>>& lastRecord) {
    if (!lastRecord) {
        for (QString& v : m_OldFieldValues) {
            v.clear();
        }
        return;
    }
    for (int i = 0; i < 5; ++i) {
        const auto k = static_cast<std::size_t>(i);
        const dao::Variant& value = (*lastRecord)[k];
        const QString v = services::fromAnsi(value.toText());
        const int n = fieldLength(i);
        QString s;
        switch (m_FieldAttribut.at(k)) {
        case 2:
            s = countedUp(fillField(v, n, u' '));
            // If the text is still all blanks after counting, the last position is set to 1, so
            // length 5 gives four blanks and "1". The test for n keeps the index from falling
            // below 0.
            if (n > 0 && s == QString(n, u' ')) {
                s[n - 1] = u'1';
            }
            break;
        case 5:
            s = countedUp(fillField(v, n, u'0'));
            if (n > 0 && s == QString(n, u'0')) {
                s[n - 1] = u'1';
            }
            break;
        case 1:
            s = v;
            break;
        default:
            // Fields that neither count nor keep have their last value remembered but not shown,
            // so the rows stay free for new entries.
            m_OldFieldValues.at(k) = v;
            continue;
        }
        showValue(FieldRow::Scan, i, s, false);
        showValue(FieldRow::PostIndex, i, s, false);
        // Stores the value as counted up, not the last record's own, so the remembered value
        // agrees with what both rows now show.
        m_OldFieldValues.at(k) = s;
    }
}

} // namespace tvx::windows
