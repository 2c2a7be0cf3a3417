#pragma once

#include <filesystem>
#include <string>

namespace viltar::test {

// Converts documents with a headless LibreOffice on a private profile in workDirectory, so
// it never meets another office. Every conversion is bounded in time and ends the office's
// whole process group; it throws std::runtime_error (with the office's output) when the
// conversion fails or the office leaves a process behind.
class TOfficeConverter
{
public:
    TOfficeConverter(std::filesystem::path soffice, std::filesystem::path workDirectory);

    // filter as for --convert-to, e.g. "pdf" or "txt:Text (encoded):UTF8"; returns the file
    // made in outputDirectory.
    std::filesystem::path Convert(const std::filesystem::path& document, const std::string& filter,
                                  const std::filesystem::path& outputDirectory) const;

private:
    std::filesystem::path soffice_;
    std::filesystem::path workDirectory_;
};

} // namespace viltar::test
