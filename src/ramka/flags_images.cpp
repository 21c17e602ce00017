/*
 * Finds PNG files in a folder, gives each a key translated from its file name, and decodes a
 * picture only when it is first asked for. Reload records paths and marks each entry as not
 * loaded; GetImage then goes through LoadImage once per key and later answers from the image list
 * by index. One shared instance is created on first use.
 */
#include "ramka/flags_images.h"

#include "shared/funkcje.h"
#include "win/windows.h"

namespace {

const char* const kKeyPrefix = "Resstrings_IDS_";
const char* const kFilePattern = "*.png";

// Created by the first GetFlagsImages; its destruction at unload is the unit's finalisation.
std::unique_ptr<FlagsImages> instance;

}  // namespace

FlagsImages::FlagsImages() : images_(New<TPngImageList>(nullptr)) { Reload(""); }

FlagsImages::~FlagsImages() = default;

String FlagsImages::IconsFolder() { return HostFolder() + "gfx\\icons"; }

void FlagsImages::Reload(const String& folder)
{
    // The stored indexes refer to positions in the image list, so the two are always emptied
    // together.
    images_->Clear();
    imageIndexes_.clear();
    filePaths_.clear();
    ScanFolder(folder);
}

void FlagsImages::ScanFolder(const String& folder)
{
    // An empty or unavailable folder falls back to the default icons folder.
    const String used = !folder.empty() && IsDirectoryAvailable(folder) ? folder : IconsFolder();
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW(win::Utf8ToUtf16(used + "\\" + kFilePattern).c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        const String name = win::Utf16ToUtf8(entry.cFileName);
        const String key = KeyForFile(name);
        if (!key.empty()) {
            // emplace keeps the first entry, so of two files with the same key the one found first
            // is used.
            filePaths_.emplace(key, used + "\\" + name);
            imageIndexes_.emplace(key, kNotLoaded);
        }
    } while (FindNextFileW(find, &entry));
    FindClose(find);
}

String FlagsImages::KeyFromFileName(const String& fileName)
{
    // The name is cut at the first dot: "pl.png" and "pl.small.png" both give "Resstrings_IDS_pl".
    // A name without a dot gives an empty key.
    const std::size_t dot = fileName.find('.');
    return dot == String::npos ? String() : kKeyPrefix + fileName.substr(0, dot);
}

String FlagsImages::KeyForFile(const String& fileName)
{
    const String text = GetResourceText(KeyFromFileName(fileName));
    // The host hands an untranslated key back as it is.
    if (text.starts_with(kKeyPrefix))
        return text.substr(std::char_traits<char>::length(kKeyPrefix));
    return text;
}

TPngImage* FlagsImages::GetImage(const String& key)
{
    auto found = imageIndexes_.find(key);
    if (found == imageIndexes_.end() || found->second == kLoadFailed)
        return nullptr;
    const int index = found->second == kNotLoaded ? LoadImage(key) : found->second;
    return images_->PngImages()->Items(index)->PngImage();
}

int FlagsImages::LoadImage(const String& key)
{
    auto path = filePaths_.find(key);
    // Decoded aside first: a file that fails leaves no empty entry behind in the image list.
    TOwned<TPngImage> picture(New<TPngImage>());
    try {
        picture->LoadFromFile(path == filePaths_.end() ? String() : path->second);
    } catch (...) {
        // The failure is recorded before it is passed on: the first request throws, and later ones
        // get null without reading the file again.
        if (auto index = imageIndexes_.find(key); index != imageIndexes_.end())
            index->second = kLoadFailed;
        throw;
    }
    images_->PngImages()->Add()->SetPngImage(picture.get());
    const int index = images_->PngImages()->Count() - 1;
    imageIndexes_[key] = index;
    return index;
}

FlagsImages* GetFlagsImages()
{
    if (!instance)
        instance = std::make_unique<FlagsImages>();
    return instance.get();
}
