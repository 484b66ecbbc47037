/*
 * Keeps the single print backend that all viewers share and uses it to abandon a viewer's running
 * job.
 */
#include "imaging/controls/view/ViewerPrinting.h"

#include "imaging/controls/view/ViewerInternals.h"

namespace tvx::kvscan::view {

namespace {
ViewerPrintBackend* g_backend = nullptr;
}

void setViewerPrintBackend(ViewerPrintBackend* backend) {
    g_backend = backend;
}

ViewerPrintBackend* viewerPrintBackend() {
    return g_backend;
}

void endViewerPrintJob(ViewerInternals& in) {
    if (in.printJob != nullptr && g_backend != nullptr) {
        g_backend->abandon(PrintRequest{&in.v, &in.s, &in.printJob});
    }
    // Cleared even when no backend is registered, so a second call does nothing.
    in.printJob = nullptr;
}

} // namespace tvx::kvscan::view
