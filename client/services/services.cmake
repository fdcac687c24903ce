# HTTP helpers, server calls, reply parsing and record files. The encoding
# unit of the engine (UrlEncode) is compiled in as well: the client carries
# the same unit as the engine.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SERVICES_CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(SERVICES_CJSON REQUIRED IMPORTED_TARGET libcjson)

set(service_dir ${CMAKE_CURRENT_LIST_DIR})
target_sources(velquin_services PRIVATE
  ${service_dir}/ClientVersion.cpp
  ${service_dir}/CompactPassword.cpp
  ${service_dir}/DownloadProgress.cpp
  ${service_dir}/DownloadedPackage.cpp
  ${service_dir}/FileHelpers.cpp
  ${service_dir}/HttpClient.cpp
  ${service_dir}/JsonReplies.cpp
  ${service_dir}/JsonText.cpp
  ${service_dir}/NoticeRecord.cpp
  ${service_dir}/SaveWholeFile.cpp
  ${service_dir}/ServerEndpoint.cpp
  ${service_dir}/TextConversions.cpp
  ${service_dir}/UserRecord.cpp
  ${PROJECT_SOURCE_DIR}/engine/base64encoder.cpp
)
target_include_directories(velquin_services PRIVATE ${PROJECT_SOURCE_DIR}/engine)
target_link_libraries(velquin_services PUBLIC winapi dui PkgConfig::SERVICES_CURL
                                              PkgConfig::SERVICES_CJSON)

# The server settings are build settings.
set_source_files_properties(${service_dir}/HttpClient.cpp PROPERTIES COMPILE_DEFINITIONS
  "VELQUIN_PROBE_ADDRESS=\"${VELQUIN_PROBE_ADDRESS}\"")
set_source_files_properties(${service_dir}/ServerEndpoint.cpp PROPERTIES COMPILE_DEFINITIONS
  "VELQUIN_SERVER_BASE=\"${VELQUIN_SERVER_BASE}\";VELQUIN_PUSH_HOST=\"${VELQUIN_PUSH_HOST}\"")
