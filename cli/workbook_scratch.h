// The workbook library's temporary files, with their write errors kept.
#pragma once

#include <cstdio>
#include <string>

namespace balohraf::cli {

// libxlsxwriter keeps the sheet's rows, and each part before it is zipped, in temporary files
// whose failed writes it never checks: a full disk or a file size limit gave a workbook with
// rows missing and no error. It takes every such file from lxw_tmpfile(), which this program
// defines in its place (the library calls it through the dynamic linker), so that while a
// WorkbookScratch lives on a thread, the library's temporary files on that thread are
// unnamed files in its folder whose first failure is kept here.
class WorkbookScratch {
public:
    explicit WorkbookScratch(std::string folder);
    ~WorkbookScratch();
    WorkbookScratch(const WorkbookScratch&) = delete;
    WorkbookScratch& operator=(const WorkbookScratch&) = delete;

    const std::string& Folder() const { return folder_; }
    // The errno of the first temporary file that could not be made or written; 0 if none.
    int Error() const { return error_; }
    // How many temporary files the library took from here: none means it made them some
    // other way, and Error() cannot be trusted.
    int Files() const { return files_; }

    std::FILE* Open();      // a new temporary file, or null with Error() set
    void Record(int error); // a write failed

private:
    std::string folder_;
    int error_ = 0;
    int files_ = 0;
    WorkbookScratch* previous_;
};

} // namespace balohraf::cli
