#pragma once

#include <filesystem>
#include <string>

namespace viltar::support {

// A fresh directory under the system's temporary directory, named prefix and six random
// characters; removed with everything in it when the object goes. Throws std::runtime_error
// when it cannot be made.
class TTemporaryDirectory
{
public:
    explicit TTemporaryDirectory(const std::string& prefix);
    ~TTemporaryDirectory();
    TTemporaryDirectory(const TTemporaryDirectory&) = delete;
    TTemporaryDirectory& operator=(const TTemporaryDirectory&) = delete;

    const std::filesystem::path& Path() const noexcept { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace viltar::support
