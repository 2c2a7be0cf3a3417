# Converts the template's Flat ODF source into a Word 97 document with a headless LibreOffice
# on a fresh private profile (so it never hands the job to a running office), bounded in time;
# "timeout" signals the office's whole process group, so nothing is left running.
# Arguments: SOFFICE, TIMEOUT (may be empty), SOURCE, OUTPUT, WORK_DIR.
cmake_minimum_required(VERSION 3.25)

if(NOT SOFFICE OR NOT EXISTS "${SOFFICE}")
    message(FATAL_ERROR "Cannot build the report template: LibreOffice (soffice) was not "
                        "found. Install libreoffice-writer and configure again.")
endif()

set(profile_dir "${WORK_DIR}/profile")
set(out_dir "${WORK_DIR}/out")
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${profile_dir}" "${out_dir}")

# The profile is given as a file URL.
string(REPLACE "%" "%25" profile_url "${profile_dir}")
string(REPLACE " " "%20" profile_url "${profile_url}")
set(command "${SOFFICE}" "-env:UserInstallation=file://${profile_url}" --headless --norestore
    --nologo --nodefault --nolockcheck --convert-to "doc:MS Word 97" --outdir "${out_dir}"
    "${SOURCE}")
if(TIMEOUT)
    list(PREPEND command "${TIMEOUT}" --kill-after=10 120)
endif()
execute_process(COMMAND ${command}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)

get_filename_component(name "${SOURCE}" NAME_WE)
set(converted "${out_dir}/${name}.doc")
if(NOT result EQUAL 0 OR NOT EXISTS "${converted}")
    file(REMOVE_RECURSE "${WORK_DIR}")
    message(FATAL_ERROR "LibreOffice could not convert the report template ${SOURCE} "
                        "(exit status ${result}):\n${output}")
endif()

get_filename_component(output_dir "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${output_dir}")
file(COPY_FILE "${converted}" "${OUTPUT}")
file(REMOVE_RECURSE "${WORK_DIR}")
