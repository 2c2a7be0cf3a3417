# Installed layout: the program and its report template side by side in one private
# directory (the run looks for the template next to the executable's real path), a command
# on the PATH that links to it, the menu entry and the icon, the circuit file's type and the
# example circuits.
include(GNUInstallDirs)
set(VILTAR_INSTALL_PROGRAM_DIR lib/viltar CACHE STRING
    "Directory, relative to the prefix, for the executable and Отчёт.doc")
set(VILTAR_INSTALL_EXAMPLES_DIR ${CMAKE_INSTALL_DATAROOTDIR}/viltar/examples CACHE STRING
    "Directory, relative to the prefix, for the example circuit files")
