// The checks of a field's entry before Enter moves on from it: a field that
// must hold something holds more than blanks, a date field a date in the
// form its mask shows, a check-digit field a right check digit. A failed
// check beeps and puts the focus on the field; nothing is told in words.

#include "services/checks/CheckDigits.h"
#include "windows/archive/frm_Archiv.h"
#include "windows/common/MaskedDate.h"

#include "controls/maskedtext/KVMaskedText.h"
#include "controls/panels/KVContainer.h"

#include <QApplication>

namespace tvx::windows {

namespace {

bool checkDigitHolds(FieldAttribute attribute, const QString& text) {
    switch (attribute) {
    case FieldAttribute::CheckDigit10:
        return services::Test_CheckDigit10(text);
    case FieldAttribute::CheckDigitAlpha:
        return services::Test_CheckDigitAlpha(text, false) != 0;
    case FieldAttribute::CheckDigit11:
        return services::Test_CheckDigit11(text);
    case FieldAttribute::CheckDigit10Digits: {
        QString value = text;
        return services::Test_CheckDigit10Digits(value);
    }
    default:
        return true;
    }
}

} // namespace

bool frm_Archiv::Test_FieldsOK(std::int16_t Index) {
    const int first = Index < 0 ? 0 : Index;
    const int last = Index < 0 ? 4 : Index;
    for (int i = first; i <= last && i <= 4; ++i) {
        // The field of the work row on the screen: scan, edit or post row.
        kvcontrols::KVMaskedText* field = nullptr;
        for (FieldRow row : {FieldRow::Scan, FieldRow::Edit, FieldRow::PostIndex}) {
            kvcontrols::KVMaskedText& candidate = rows_->field(row, i);
            if (!rows_->container(static_cast<int>(row)).isHidden() && !candidate.isHidden()) {
                field = &candidate;
                break;
            }
        }
        if (field == nullptr) {
            continue;
        }
        const auto at = static_cast<std::size_t>(i);
        const QString text = field->text();
        bool ok = true;
        if (rows_->m_FieldMustExist.at(at) == 1 && text.trimmed().isEmpty()) {
            ok = false;
        } else if (rows_->m_FieldVerifyDate.at(at) == 1 && !dateFromMask(text, field->editMask())) {
            ok = false;
        } else {
            ok = checkDigitHolds(static_cast<FieldAttribute>(rows_->m_FieldAttribut.at(at)), text);
        }
        if (!ok) {
            QApplication::beep();
            field->setFocus();
            return false;
        }
    }
    return true;
}

} // namespace tvx::windows
