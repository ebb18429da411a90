# The Ed25519 public key that zebUpdater(const QUrl &) trusts, compiled into
# libzebGui. Empty (the default): such updaters verify nothing and install
# nothing.
set(ZEB_UPDATER_PUBLIC_KEY "" CACHE FILEPATH
    "PEM file of the Ed25519 public key the updater trusts (openssl pkey -pubout)")
if(ZEB_UPDATER_PUBLIC_KEY)
    if(NOT EXISTS "${ZEB_UPDATER_PUBLIC_KEY}")
        message(FATAL_ERROR "ZEB_UPDATER_PUBLIC_KEY: no file ${ZEB_UPDATER_PUBLIC_KEY}")
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${ZEB_UPDATER_PUBLIC_KEY}")
    # As hex the key travels through the compiler's command line unharmed.
    file(READ "${ZEB_UPDATER_PUBLIC_KEY}" zeb_updater_key HEX)
    set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/zebUpdater.cpp PROPERTIES
        COMPILE_DEFINITIONS "ZEB_UPDATER_PUBLIC_KEY_HEX=\"${zeb_updater_key}\"")
endif()
