// The process-wide set of cell pictures: one PNG file per text in the host's icons folder
// ("gfx\icons"), each named after a resource-string key ("Tak.png" stands for
// "Resstrings_IDS_Tak") and found under that key's translated text, so that a cell showing the
// translated word finds its picture. The folder is scanned once; a picture is decoded only when
// it is first asked for and is kept from then on.
//
// GUI thread only (cell painting); no locking.
#pragma once

#include <map>
#include <memory>

#include "vcl/pngimagelist.h"
#include "vcl/vcl.h"

class FlagsImages {
public:
    // An image index not loaded yet.
    static constexpr int kNotLoaded = -1;
    // An image index whose file could not be decoded: the key answers no picture from then on,
    // so a bad file costs one failure, not one per repaint.
    static constexpr int kLoadFailed = -2;

    // Scans the icons folder.
    FlagsImages();
    ~FlagsImages();
    FlagsImages(const FlagsImages&) = delete;
    FlagsImages& operator=(const FlagsImages&) = delete;

    // Forgets every picture and key, then scans again.
    void Reload(const String& folder);
    // Adds the keys of `folder`'s PNG files; an empty or unavailable folder means the icons
    // folder. A key already known keeps its file.
    void ScanFolder(const String& folder);

    // The key a file is found under: the translated text of its resource-string key, or its stem
    // when the host has no translation; empty when the name gives no key.
    static String KeyForFile(const String& fileName);
    // "Resstrings_IDS_" + the name up to its first ".", or empty for a name without a dot.
    static String KeyFromFileName(const String& fileName);

    // The key's picture, decoded on the first ask; null for an unknown key and for one whose file
    // failed to decode. The first failure raises the picture library's error (EPngError, ...) to
    // the caller; later asks for that key answer null without touching the file.
    TPngImage* GetImage(const String& key);
    // Decodes the key's file and appends it to the images; answers its index. A file that cannot
    // be decoded appends nothing, marks the key kLoadFailed and raises.
    int LoadImage(const String& key);

    // Key -> image index (kNotLoaded, kLoadFailed or an index into Images()).
    const std::map<String, int>& ImageIndexes() const { return imageIndexes_; }
    // Key -> full path of its PNG file.
    const std::map<String, String>& FilePaths() const { return filePaths_; }
    // The decoded pictures, in load order.
    TPngImageList* Images() const { return images_.get(); }

    // The host executable's folder + "gfx\icons".
    static String IconsFolder();

private:
    std::map<String, int> imageIndexes_;
    std::map<String, String> filePaths_;
    std::unique_ptr<TPngImageList, TObjectFree> images_;
};

// The single instance, created on the first call (which scans the icons folder of that moment)
// and destroyed when the module is unloaded.
FlagsImages* GetFlagsImages();
