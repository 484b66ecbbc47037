#pragma once
// The busy (hourglass) pointer while an object of this class lives; the
// pointer shown before comes back when it goes. Nested uses stack.

namespace tvx::forms {

class BusyCursor {
  public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

  private:
    bool active_ = false;
};

} // namespace tvx::forms
