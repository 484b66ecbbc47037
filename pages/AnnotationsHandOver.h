#pragma once
// A page's annotations on their way between the page row (column
// Annotations of table Images, what every display and print reads), the
// image slot the viewer shows, and the annotation record of the page file.

#include "platform/dao/Variant.h"

#include <QString>

#include <cstdint>
#include <string>

namespace tvx::pages {

// Hands a page row's block (its column Annotations, binary or text holding
// the bytes one by one) to the slot; Null or empty: the slot's annotations
// are removed.
void Set_Annotations(std::int16_t Slot, const dao::Variant& annotations);

// The slot's whole annotation block, however long ("" when it has none).
std::string slotAnnotations(std::int16_t Slot);

// Writes a block into the page file's annotation record. An empty block
// writes a block without annotations, so the page file no longer shows
// earlier ones. The imaging library's result.
std::int16_t writePageAnnotations(const QString& pagePath, const std::string& block);

} // namespace tvx::pages
