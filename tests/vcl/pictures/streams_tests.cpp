// Streams: memory streams, file streams with their open and share modes, resource streams over
// the host executable, string streams, and the errors each raises.
#include <gtest/gtest.h>

#include <cstring>

#include "host_folder.h"
#include "picture_files.h"
#include "vcl/streams.h"
#include "win/resources.h"

namespace {

using pictures::ReadBytes;
using pictures::TempDir;

std::string Contents(TCustomMemoryStream* s)
{
    return s->Size() ? std::string(static_cast<const char*>(s->Memory()), static_cast<std::size_t>(s->Size()))
                     : std::string();
}

TEST(MemoryStreamTest, WritesReadsAndSeeksLikeAFile)
{
    TOwned<TMemoryStream> s(New<TMemoryStream>());
    EXPECT_EQ(s->Memory(), nullptr);
    s->WriteBuffer("abcdef", 6);
    EXPECT_EQ(s->Position(), 6);
    EXPECT_EQ(s->Size(), 6);

    EXPECT_EQ(s->Seek(-2, soEnd), 4);
    char two[2];
    s->ReadBuffer(two, 2);
    EXPECT_EQ(std::string(two, 2), "ef");
    EXPECT_EQ(s->Read(two, 2), 0) << "at the end nothing is read";

    s->SetPosition(1);
    EXPECT_EQ(s->Seek(2, soCurrent), 3);
    s->WriteBuffer("XYZW", 4);
    EXPECT_EQ(Contents(s.get()), "abcXYZW") << "writing over the end grows the stream";
}

TEST(MemoryStreamTest, AGapBeforeWrittenBytesAndAGrownSizeReadAsZeros)
{
    TOwned<TMemoryStream> s(New<TMemoryStream>());
    s->WriteBuffer("abc", 3);
    s->SetSize(1);
    EXPECT_EQ(s->Position(), 1) << "the position follows a cut end";
    s->SetPosition(4);
    s->WriteBuffer("z", 1);
    EXPECT_EQ(Contents(s.get()), std::string("a\0\0\0z", 5)) << "the old 'bc' must not come back";
    s->SetSize(7);
    EXPECT_EQ(Contents(s.get()), std::string("a\0\0\0z\0\0", 7));
    s->Clear();
    EXPECT_EQ(s->Size(), 0);
    EXPECT_EQ(s->Position(), 0);
}

TEST(MemoryStreamTest, BufferCallsRaiseTheStreamErrorsWhenShort)
{
    TOwned<TMemoryStream> s(New<TMemoryStream>());
    s->WriteBuffer("abc", 3);
    s->SetPosition(1);
    char buffer[8];
    try {
        s->ReadBuffer(buffer, 3);
        FAIL() << "no EReadError";
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), "Stream read error");
    }
    s->SetPosition(-1);
    EXPECT_EQ(s->Write("x", 1), 0);
    try {
        s->WriteBuffer("x", 1);
        FAIL() << "no EWriteError";
    } catch (const EWriteError& e) {
        EXPECT_EQ(e.Message(), "Stream write error");
    }
    EXPECT_NO_THROW(s->ReadBuffer(buffer, 0));
}

TEST(MemoryStreamTest, CopyFromTakesTheWholeSourceForZeroElseFromItsPosition)
{
    TOwned<TMemoryStream> source(New<TMemoryStream>());
    source->WriteBuffer("0123456789", 10);
    source->SetPosition(7);
    TOwned<TMemoryStream> all(New<TMemoryStream>());
    EXPECT_EQ(all->CopyFrom(source.get(), 0), 10);
    EXPECT_EQ(Contents(all.get()), "0123456789");

    source->SetPosition(2);
    TOwned<TMemoryStream> part(New<TMemoryStream>());
    EXPECT_EQ(part->CopyFrom(source.get(), 3), 3);
    EXPECT_EQ(Contents(part.get()), "234");
    EXPECT_EQ(source->Position(), 5);
    EXPECT_THROW(part->CopyFrom(source.get(), 6), EReadError) << "only 5 bytes are left";
}

TEST(MemoryStreamTest, SavesAndLoadsFilesAndNamesTheFileInItsErrors)
{
    TempDir dir;
    TOwned<TMemoryStream> s(New<TMemoryStream>());
    s->WriteBuffer("zażółć", 10);
    s->SaveToFile(dir.File("a.bin"));
    EXPECT_EQ(ReadBytes(dir.File("a.bin")), "zażółć");

    TOwned<TMemoryStream> loaded(New<TMemoryStream>());
    loaded->WriteBuffer("old contents here", 17);
    loaded->LoadFromFile(dir.File("a.bin"));
    EXPECT_EQ(Contents(loaded.get()), "zażółć");
    EXPECT_EQ(loaded->Position(), 0);

    String missing = dir.File("brak.bin");
    try {
        loaded->LoadFromFile(missing);
        FAIL() << "no EFOpenError";
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(), "Cannot open file \"" + missing + "\". The system cannot find the file specified");
    }
    String noFolder = dir.File("brak/a.bin");
    try {
        s->SaveToFile(noFolder);
        FAIL() << "no EFCreateError";
    } catch (const EFCreateError& e) {
        EXPECT_EQ(e.Message(), "Cannot create file \"" + noFolder + "\". The system cannot find the path specified");
    }
}

TEST(FileStreamTest, CreateEmptiesTheFileAndTheAccessModesHold)
{
    TempDir dir;
    String name = dir.Write("f.txt", "long old contents");
    {
        TOwned<TFileStream> f(New<TFileStream>(name, fmCreate));
        f->WriteBuffer("new", 3);
        f->SetPosition(0);
        char back[3];
        f->ReadBuffer(back, 3);
        EXPECT_EQ(std::string(back, 3), "new") << "a created file is also readable";
    }
    EXPECT_EQ(ReadBytes(name), "new");
    {
        TOwned<TFileStream> f(New<TFileStream>(name, fmOpenRead));
        EXPECT_EQ(f->Size(), 3);
        EXPECT_THROW(f->WriteBuffer("x", 1), EWriteError);
    }
    {
        TOwned<TFileStream> f(New<TFileStream>(name, fmOpenReadWrite));
        f->Seek(0, soEnd);
        f->WriteBuffer("er", 2);
        f->SetSize(4);
        EXPECT_EQ(f->Position(), 4);
        EXPECT_EQ(f->FileName(), name);
    }
    EXPECT_EQ(ReadBytes(name), "newe");
    EXPECT_THROW(New<TFileStream>(dir.File("none.txt"), fmOpenRead), EFOpenError);
}

TEST(FileStreamTest, ShareModesDecideWhichSecondOpenSucceeds)
{
    struct Case {
        const char* name;
        WORD first;
        WORD second;
        bool opens;
    };
    const Case cases[] = {
        {"deny write lets readers in", fmOpenRead | fmShareDenyWrite, fmOpenRead | fmShareDenyWrite, true},
        {"deny write keeps writers out", fmOpenRead | fmShareDenyWrite, fmOpenWrite | fmShareDenyNone, false},
        {"exclusive keeps readers out", fmOpenReadWrite | fmShareExclusive, fmOpenRead | fmShareDenyNone, false},
        {"compat shares nothing", fmOpenRead, fmOpenRead | fmShareDenyNone, false},
        {"deny none lets writers in", fmOpenReadWrite | fmShareDenyNone, fmOpenWrite | fmShareDenyNone, true},
        {"deny read keeps readers out", fmOpenWrite | fmShareDenyRead, fmOpenRead | fmShareDenyNone, false},
    };
    TempDir dir;
    String name = dir.Write("shared.txt", "data");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TOwned<TFileStream> first(New<TFileStream>(name, c.first));
        if (c.opens) {
            EXPECT_NO_THROW(TOwned<TFileStream>(New<TFileStream>(name, c.second)));
            continue;
        }
        try {
            TOwned<TFileStream> second(New<TFileStream>(name, c.second));
            ADD_FAILURE() << "the second open succeeded";
        } catch (const EFOpenError& e) {
            EXPECT_EQ(e.Message(), "Cannot open file \"" + name +
                                       "\". The process cannot access the file because it is being used by another "
                                       "process");
        }
    }
}

TEST(ResourceStreamTest, ReadsTheHostExecutablesRawResourceAndRefusesWrites)
{
    kyvtest::HostFolder host({"StartKYV.exe"});
    std::string expected = ReadBytes(HOST_DATA "/THE_GIF.gif");
    ASSERT_FALSE(expected.empty());
    TOwned<TResourceStream> r(New<TResourceStream>(nullptr, "the_gif", RT_RCDATA));
    EXPECT_EQ(Contents(r.get()), expected);
    EXPECT_EQ(r->Position(), 0);
    r->Seek(0, soEnd);
    EXPECT_EQ(r->Position(), static_cast<std::int64_t>(expected.size()));
    try {
        r->WriteBuffer("x", 1);
        FAIL() << "no EStreamError";
    } catch (const EStreamError& e) {
        EXPECT_EQ(e.Message(), "Can't write to a read-only resource stream");
    }

    TOwned<TMemoryStream> copy(New<TMemoryStream>());
    copy->CopyFrom(r.get(), 0);
    EXPECT_EQ(Contents(copy.get()), expected);
}

TEST(ResourceStreamTest, AMissingResourceRaisesResNotFoundWithItsName)
{
    kyvtest::HostFolder host({"StartKYV.exe"});
    try {
        TOwned<TResourceStream> r(New<TResourceStream>(nullptr, "NO_SUCH_GIF", RT_RCDATA));
        FAIL() << "no EResNotFound";
    } catch (const EResNotFound& e) {
        EXPECT_EQ(e.Message(), "Resource NO_SUCH_GIF not found");
    }
    EXPECT_THROW(New<TResourceStream>(nullptr, WORD{4711}, RT_RCDATA), EResNotFound);

    // An executable without resources at all.
    kyvtest::HostFolder bare({}, "host.ini");
    bare.Write("host.ini", "[x]\n");
    EXPECT_THROW(New<TResourceStream>(nullptr, "THE_GIF", RT_RCDATA), EResNotFound);
}

TEST(StringStreamTest, HoldsTextAsBytes)
{
    TOwned<TStringStream> s(New<TStringStream>("Łódź"));
    EXPECT_EQ(s->Size(), 7);
    EXPECT_EQ(s->ReadString(4), "Łó");
    s->Seek(0, soEnd);
    s->WriteString(" 2");
    EXPECT_EQ(s->DataString(), "Łódź 2");
    EXPECT_EQ(s->ReadString(10), "") << "at the end";
    TOwned<TStringStream> empty(New<TStringStream>());
    EXPECT_EQ(empty->DataString(), "");
}

}  // namespace
