#pragma once
// The text stored in archive pages (their COLD or OCR text), collected for
// the clipboard: for each page the line "Page: p/n", its text, and a line
// break after each.

#include "output/RecordPages.h"
#include "services/messages/Notice.h"

#include <QString>

#include <cstdint>

namespace tvx::output {

class PageTextRun {
  public:
    // Adds page `page` of `count` of a record. A page that cannot be
    // loaded adds nothing but its notice; the numbering of the others
    // still counts it.
    void addPage(RecordPages& pages, std::int16_t page, std::int16_t count);

    // The text collected so far (empty when no page was added).
    const QString& text() const { return text_; }
    const services::Notices& notices() const { return notices_; }

  private:
    QString text_;
    services::Notices notices_;
};

} // namespace tvx::output
