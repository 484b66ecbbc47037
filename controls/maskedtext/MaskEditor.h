#pragma once
// The editing rules of a masked field: caret moves by input positions,
// inserting with shift inside an input group, deleting with closing of the
// gap, and the keys and clipboard commands built on them. An input group is
// a run of adjacent positions of one class; characters never move across a
// literal or a change of class, so the parts of a date never swap digits.
// Caret positions are 0 .. n (before position p + 1); positions are 1-based.

#include "controls/maskedtext/MaskModel.h"
#include "controls/maskedtext/MaskSurface.h"

namespace kvcontrols {

enum class CaretMove { First, End, Previous, Next };

// Per-field key state that outlives one key.
struct MaskKeyState {
    bool ctrlDown = false;
};

class MaskEditor {
  public:
    MaskEditor(const MaskModel& model, MaskSurface& surface) : model_(model), surface_(surface) {}

    void moveCaret(CaretMove move);
    void adjustSelection();
    void insertShift(QString& text, QChar ch, int p) const;
    void deleteRange(int start, int length);
    void insertChar(QChar ch, bool overwrite);
    void backspaceBlank();
    bool isBlank() const;

    // A key going down in masked mode. Returns true when the key is to be
    // given back to the inner text box (Shift or Alt with a key the field
    // does not handle itself).
    bool keyDown(MaskKeyState& state, int keyCode, int shift);
    // A typed character in masked mode (Enter, Escape, Backspace included).
    void keyPress(const MaskKeyState& state, int charCode);
    void keyUp(MaskKeyState& state, int shift);

    void copy();
    void cut();
    void paste();

  private:
    int n() const { return surface_.innerMaxLength(); }

    const MaskModel& model_;
    MaskSurface& surface_;
};

} // namespace kvcontrols
