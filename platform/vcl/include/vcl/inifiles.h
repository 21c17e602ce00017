// Settings files in the "[section]" / "key=value" form. Sections and keys compare without regard
// to case; keys and values are trimmed; lines starting with ";" are comments. The file is read as
// TStringList reads it (a byte-order mark chooses the encoding, else the ANSI code page) and
// written back in the encoding it was read in, with its comments and other lines kept.
//
// TIniFile works on the file itself, as the system's profile functions do: every read looks at
// the file as it is now, every write goes to the file at once. TMemIniFile reads the file once
// and writes it only on UpdateFile.
#pragma once

#include <vector>

#include "vcl/classes.h"

KYV_EXCEPTION(EIniFileException, Exception);

class TCustomIniFile : public TObject {
    KYV_CLASS(TCustomIniFile, TObject)
public:
    explicit TCustomIniFile(const String& fileName) : fileName_(fileName) {}

    const String& FileName() const { return fileName_; }

    bool SectionExists(const String& section);
    bool ValueExists(const String& section, const String& ident);

    // The value, else `defaultValue` when the section or key is missing.
    String ReadString(const String& section, const String& ident, const String& defaultValue);
    // Decimal, "$" or "0x" hexadecimal; `defaultValue` when missing or not a number.
    int ReadInteger(const String& section, const String& ident, int defaultValue);
    // Read as an integer: 0 is false, any other number true; `defaultValue` when missing or not a
    // number (also for the text "True").
    bool ReadBool(const String& section, const String& ident, bool defaultValue);
    // With the format settings' decimal separator; `defaultValue` when missing or not a number.
    double ReadFloat(const String& section, const String& ident, double defaultValue);

    void WriteString(const String& section, const String& ident, const String& value);
    void WriteInteger(const String& section, const String& ident, int value);
    // Writes "1" or "0".
    void WriteBool(const String& section, const String& ident, bool value);
    void WriteFloat(const String& section, const String& ident, double value);

    // The keys of a section, in file order (the list is cleared first).
    void ReadSection(const String& section, TStrings* keys);
    // Every section's name, in file order.
    void ReadSections(TStrings* sections);
    // "key=value" for each key of a section.
    void ReadSectionValues(const String& section, TStrings* values);
    void EraseSection(const String& section);
    void DeleteKey(const String& section, const String& ident);
    // Writes pending changes (TMemIniFile); TIniFile has none.
    virtual void UpdateFile() {}

protected:
    struct Entry {
        String key;
        String value;
    };
    // The file's lines as they stand for the next operation.
    virtual std::vector<String>& Lines() = 0;
    // After a change of Lines().
    virtual void Changed() = 0;
    // The raw value of a key, false when it has none.
    bool Find(const String& section, const String& ident, String& value);
    // How a value is handed out (the profile functions drop one pair of surrounding quotes).
    virtual String Unquote(const String& value) const { return value; }

private:
    String fileName_;
};

class TIniFile : public TCustomIniFile {
    KYV_CLASS(TIniFile, TCustomIniFile)
public:
    explicit TIniFile(const String& fileName) : TCustomIniFile(fileName) {}

protected:
    std::vector<String>& Lines() override;
    // Raises EIniFileException "Unable to write to <file>" when the file cannot be written.
    void Changed() override;
    String Unquote(const String& value) const override;

private:
    std::vector<String> lines_;
    const TEncoding* encoding_ = nullptr;
};

class TMemIniFile : public TCustomIniFile {
    KYV_CLASS(TMemIniFile, TCustomIniFile)
public:
    // Reads the file when it exists (a missing file is an empty one); `encoding` as in
    // TStrings::LoadFromFile.
    explicit TMemIniFile(const String& fileName, const TEncoding* encoding = nullptr);

    // Writes the lines to the file; raises EIniFileException when it cannot be written.
    void UpdateFile() override;
    // Forgets every section (the file is untouched until UpdateFile).
    void Clear() { lines_.clear(); }
    // The lines as they would be written.
    void GetStrings(TStrings* list);
    // Replaces the content with these lines.
    void SetStrings(TStrings* list);

protected:
    std::vector<String>& Lines() override { return lines_; }
    void Changed() override {}

private:
    std::vector<String> lines_;
    const TEncoding* encoding_ = nullptr;
};
