#pragma once
// A masked text field on a shown, active form, and a small key language for
// tables of editing cases: plain characters are typed, {Del}, {BS}, {Left},
// {Right}, {Home}, {End}, {Up}, {Down}, {Enter}, {Esc} press those keys,
// {S-End}, {S-Home}, {S-Left}, {S-Right} the same with Shift, {C-c}, {C-x},
// {C-v} the clipboard commands.

#include "controls/maskedtext/KVMaskedText.h"

#include <QString>
#include <QWidget>

#include <memory>

namespace kvtest {

class FieldFixture {
  public:
    FieldFixture();
    ~FieldFixture();

    kvcontrols::KVMaskedText& field() { return *field_; }
    QWidget& form() { return *form_; }

    // Mask, then text, then the selection, as a program would set them.
    void setUp(const QString& mask, const QString& text, int selStart = 0, int selLength = 0);
    void keys(const QString& sequence);

    QString text() const { return field_->text(); }
    int caret() const { return field_->selStart(); }
    int selection() const { return field_->selLength(); }

  private:
    std::unique_ptr<QWidget> form_;
    kvcontrols::KVMaskedText* field_;
};

} // namespace kvtest
