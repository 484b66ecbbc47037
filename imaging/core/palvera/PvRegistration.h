#pragma once
// Hands the binding's entry points to the parts of the imaging core that
// reach layered pages: slot creation and freeing (a compression run on a
// slot's page file), the loader and KVSaveImage (format 12).

namespace tvx::kvscan::palvera {

// At library start: registers the binding and resets its settings.
void registerLayeredBinding();

} // namespace tvx::kvscan::palvera
