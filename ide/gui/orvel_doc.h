// A source document: the file's path, the editor text without its options
// header, and the load and save paths. The header is written in front of the
// text on every save and taken out on load, so the user never sees it.
#pragma once

#include "compiler_registry.h"
#include "source_document.h"

#include <cstdint>
#include <filesystem>
#include <string>

class COrvel2View;

class COrvel2Doc {
public:
    COrvel2Doc();

    // Untitled documents have no path; their title is "OrvelN".
    const std::string& GetPathName() const { return m_path; }
    void SetPathName(const std::string& path);
    const std::string& GetTitle() const { return m_title; }
    void SetTitle(const std::string& title) { m_title = title; }

    void SetView(COrvel2View* view) { m_view = view; }
    COrvel2View* GetView() const { return m_view; }

    bool IsModified() const;
    void SetModifiedFlag(bool modified);

    // Loads the file into the view: settings from the header, the text
    // without it. On a fault returns false with a message (UTF-8); nothing changes.
    bool OnOpenDocument(const std::string& path, std::string& error);
    // The document's own file read anew into its window, as one Undo step;
    // unmodified afterwards.
    bool ReloadFromDisk(std::string& error);
    // Writes header and text to `path` (the document takes that path
    // unless `rename` is false). Refuses a read-only file. False with a message.
    bool OnSaveDocument(const std::string& path, std::string& error, bool rename = true);
    // The bytes OnSaveDocument writes.
    std::string SerializeToBytes() const;
    // The document as the build commands take it (text, settings, path).
    SourceDocument ToSourceDocument() const;

    // True when the file began with an options header when it was loaded (or
    // since it was first saved): compiler line numbers then count 13 more.
    bool HadHeader() const { return m_hadHeader; }
    // "\r\n", "\n" or "\r": the usual line end of the loaded file, that of the
    // lines typed since; a loaded line that ended otherwise keeps its end.
    const std::string& LineEnd() const { return m_lineEnd; }
    // The file was opened with binary bytes: a save asks first, and puts no
    // header in front of it.
    bool OpenedWithBinaryBytes() const { return m_binary; }

    // True when the file's contents differ from what this document last read
    // or wrote (another program, or another window, wrote it since). A file
    // that is gone has not changed: a save writes it anew.
    bool ChangedOnDisk();
    // The file this document read or wrote no longer stands at its name
    // (deleted, or moved or renamed by another program).
    bool FileGone() const;
    // News about the file that the user has not been told of yet: it changed
    // since the last telling, or it is gone. NoteToldDiskState marks it told.
    bool UntoldDiskNews();
    void NoteToldDiskState();
    // Takes the file as it is now for what this document read or wrote.
    void NoteDiskState();

    // Also a file without any write permission bit, which the super-user
    // could still write: the read-only attribute of the original.
    static bool IsReadOnlyFile(const std::string& path);

private:
    std::string m_path;
    std::string m_title;
    COrvel2View* m_view = nullptr;
    struct DiskStamp {
        bool known = false;
        std::uintmax_t size = 0;
        std::filesystem::file_time_type time{};
        size_t hash = 0; // of the contents
    };
    DiskStamp m_disk;
    // What the user was last told of: the file's contents, or that it was gone.
    bool m_told = false, m_toldGone = false;
    size_t m_toldHash = 0;
    HeaderFlavor m_flavor; // as the file was read: a Mibo source keeps its co-processor word
    bool m_hadHeader = false;
    bool m_byteOrderMark = false;
    bool m_binary = false;
    bool m_reloading = false;
    std::string m_lineEnd = "\r\n";
    OptionsHeaderLines m_headerLines; // as loaded: notes after unchanged values stay
};
