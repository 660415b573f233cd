// A temporary folder that a test fills with files and that is removed afterwards.
#pragma once

#include <filesystem>
#include <string>

namespace testing_support {

class TTempFolder {
public:
    TTempFolder();
    ~TTempFolder();
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;

    std::string Path() const { return path_.string(); }
    // Creates a file (and its folders) below the folder; returns its full path.
    std::string Touch(const std::string& relative, const std::string& content = "<html></html>");
    std::string MakeFolder(const std::string& relative);

private:
    std::filesystem::path path_;
};

} // namespace testing_support
