#pragma once
// The archive window's four rows of index fields (scan, search, edit,
// post-index), one shown at a time, with their captions, their page and
// record buttons and the row switches; the field definitions of the open
// archive and what the attribute codes write into a row by themselves
// (clearing, keeping, counting, dates).

#include "archive/config/ArchiveConfig.h"

#include "platform/dao/Recordset.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

class QWidget;

namespace kvcontrols {
class KVButton;
class KVContainer;
class KVLabel;
class KVMaskedText;
} // namespace kvcontrols

namespace tvx::windows {

// What an index field's attribute code makes the window write into it.
enum class FieldAttribute : std::int16_t {
    Clear = 0,
    Keep = 1,
    Counter = 2,
    ShortDate = 3,
    NoAction = 4,
    ZeroCounter = 5,
    CheckDigit10 = 6,
    CheckDigitAlpha = 7,
    CheckDigit11 = 8,
    KeywordList = 9,
    CheckDigit10Digits = 10,
    LongDate = 11,
};

// The value without trailing blanks, right-aligned in `length` characters
// filled with `fill` (a longer value loses characters on the left).
QString fillField(const QString& value, int length, QChar fill);
// The filled value counted up by one (Inc_AlnumValue).
QString countedUp(const QString& filled);

enum class FieldRow : std::int16_t { Scan = 0, Search = 1, Edit = 2, PostIndex = 3 };

class FieldRows {
  public:
    struct Row {
        kvcontrols::KVContainer* container = nullptr;
        std::array<kvcontrols::KVLabel*, 5> labels{};
        std::array<kvcontrols::KVMaskedText*, 5> fields{};
        std::array<kvcontrols::KVButton*, 6> buttons{};
    };

    // Builds the switches and the four rows into `panel` (scan row shown).
    explicit FieldRows(QWidget& panel);

    Row& row(FieldRow r) { return rows_[static_cast<std::size_t>(r)]; }
    kvcontrols::KVMaskedText& field(FieldRow r, int i) { return *row(r).fields.at(i); }
    kvcontrols::KVButton& button(FieldRow r, int i) { return *row(r).buttons.at(i); }
    kvcontrols::KVButton& rowSwitch(int i) { return *switches_.at(i); }
    kvcontrols::KVContainer& container(int i) { return *rows_.at(i).container; }

    // Applies the archive's field definitions: captions, visibility, masks,
    // character lists, lengths and widths (twips) of the four rows.
    void applyConfiguration(const archive::ArchiveConfiguration& config);

    // The definition arrays of the open archive.
    std::array<std::int16_t, 5> m_FieldAttribut{};
    std::array<std::int16_t, 5> m_FieldMustExist{};
    std::array<std::int16_t, 5> m_FieldVerifyDate{};
    std::array<QString, 5> m_FieldMask;
    std::array<QString, 5> m_FieldMaskChars;
    // Previous values of the scan and post-index rows, and of the edit row.
    std::array<QString, 5> m_OldFieldValues;
    std::array<QString, 5> m_RecordFieldValues;

    // The field length: the scan field's MaxLength.
    int fieldLength(int i) const;

    // Shows a value in field i of row r as the field's mask forms it, and
    // remembers both: while the field shows that text the user has not
    // changed it, and it stands for the value. `ofRecord`: the value is
    // the shown record's own (read from its row), not one the program put
    // there (a previous value).
    void showValue(FieldRow r, int i, const QString& value, bool ofRecord);
    // True while field i of row r shows the record's own value put there.
    bool untouched(FieldRow r, int i) const;
    // What field i of row r stands for: the value put there while the user
    // has not changed it, else the field's text.
    QString valueOf(FieldRow r, int i) const;

    // Writes what the attribute codes ask into a row: `mode` equal to
    // postindexMode (-1/0) means the post-index row, 3 the edit row, any
    // other value the scan row.
    void Do_FieldAction(std::int16_t mode, bool NoIncrement, std::int16_t postindexMode);
    // Clears a row to its start values: 0 scan, 1 search, 2 edit, 3 post-index.
    void Do_ClearFields(std::int16_t Gruppe);
    // The previous values of the scan row (or, `mode` equal to
    // postindexMode, of the post-index row) become the row's texts.
    void Save_Textfields(std::int16_t mode, std::int16_t postindexMode);
    // The visible scan fields filled to their length (counters with blanks,
    // zero counters and check-digit fields with "0"), trimmed first.
    void Do_Fieldalign();
    // The first scan field counting with blanks (code 2) whose text is no
    // number, or -1.
    int nonNumericCountField() const;
    // Previous values from Field1-Field5 of the last record of table
    // Search (none: an archive without records).
    void Init_OldFieldValues(const std::optional<std::array<dao::Variant, 5>>& lastRecord);

  private:
    struct Shown {
        QString value; // as given
        QString text;  // the field's text for it
        bool set = false;
        bool ofRecord = false;
    };
    bool showing(FieldRow r, int i) const;

    std::array<Row, 4> rows_;
    std::array<std::array<Shown, 5>, 4> shown_{};
    std::array<kvcontrols::KVButton*, 4> switches_{};
};

} // namespace tvx::windows
