#pragma once
// A failure that carries a number and a description, as the system's error
// object does: callers branch on the number, the user reads the description.
// The database layer, the run-time functions and the controls each raise a
// named subclass (dao::DaoError, vbrt::RuntimeError, kvcontrols::ControlError)
// so a handler can still tell whose failure it caught; a handler that only
// wants the number and the text catches NumberedError.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace tvx::errors {

class NumberedError : public std::runtime_error {
  public:
    // `description` is UTF-8; what() returns the same text.
    NumberedError(std::int32_t number, std::string description);
    ~NumberedError() override;

    std::int32_t number() const noexcept { return number_; }
    const std::string& description() const noexcept { return description_; }

  protected:
    // For a subclass whose what() reads differently from its description
    // (the database layer puts the number in front of it).
    NumberedError(std::int32_t number, std::string description, const std::string& whatText);

  private:
    std::int32_t number_;
    std::string description_;
};

} // namespace tvx::errors
