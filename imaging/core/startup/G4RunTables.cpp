// Start-up hook for the Group 4 coder's run tables. The coder lives in its
// own folder; until it is part of the build there is nothing to build here.

namespace tvx::kvscan {

void buildCoderRunTables() {}

} // namespace tvx::kvscan
