// Random mutations of every module text: the translator translates or raises TranslateError,
// nothing else. Any other exception fails the test; a crash, a hang or a read past the text
// (each mutant sits in a buffer of its exact size, so the sanitizer build catches one) fails
// the run. What it translates, SQLite then accepts or refuses cleanly.
#include <cctype>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "module_texts.h"
#include "tsql_test_db.h"

using namespace tsqltest;

namespace {

// Words, runs of blanks and single other characters: what the token mutations move around.
std::vector<std::string> Pieces(const std::string& s)
{
    std::vector<std::string> out;
    auto kind = [](char c) {
        unsigned char u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || c == '_' || u >= 0x80)
            return 0;
        if (c == ' ' || c == '\r' || c == '\n' || c == '\t')
            return 1;
        return 2;
    };
    for (std::size_t i = 0; i < s.size();) {
        std::size_t j = i + 1;
        if (kind(s[i]) != 2)
            while (j < s.size() && kind(s[j]) == kind(s[i]))
                ++j;
        out.push_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

class Mutator {
public:
    explicit Mutator(unsigned seed) : rng_(seed) {}

    std::string Mutate(std::string s)
    {
        int count = 1 + Pick(3);
        for (int i = 0; i < count; ++i)
            s = Once(std::move(s));
        return s;
    }

private:
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    std::size_t At(std::size_t size) { return size ? static_cast<std::size_t>(Pick(static_cast<int>(size))) : 0; }

    std::string Once(std::string s)
    {
        static const std::vector<std::string> fragments = {
            "'", "''", "[", "]", "(", ")", "\"", "--", "/*", "*/", "+", "-", "*", "/", ",", ";", ".", ":", "?", "N'", "0",
            "5AND", "1e", ".5", " ", "\r\n", "ą", "\xC5", "\xFF", "\x80", "top 1 ", "top (", "distinct ", "IF NOT EXISTS (select 1) ",
            "IF EXISTS (", "select ", "insert into sesja values (", "delete ", "update t set ", "union all ", " order by ",
            " where ", " and ", " or ", " not ", " is null", " like ", " in (", " between ", "convert(datetime,'2024-01-01',120)",
            "convert(", "cast(", " as float)", " as datetime)", "IsNull(", "getdate()", "case when ", " then ", " end",
            "exists (", "[dbo].", "dbo.", "use [MarvexMDF] ", "exec ", "@x", "#t", "0x1", "!<", "<>", "!", "=", "::"};
        if (s.empty())
            return fragments[At(fragments.size())];
        switch (Pick(8)) {
        case 0:
            s.erase(At(s.size()), 1);
            return s;
        case 1: {
            std::size_t p = At(s.size());
            s.insert(p, 1, s[p]);
            return s;
        }
        case 2: {
            std::size_t p = At(s.size() - 1);
            if (p + 1 < s.size())
                std::swap(s[p], s[p + 1]);
            return s;
        }
        case 3:
            s.insert(At(s.size() + 1), fragments[At(fragments.size())]);
            return s;
        case 4:
            s.resize(At(s.size()));
            return s;
        default:
            break;
        }
        std::vector<std::string> pieces = Pieces(s);
        std::size_t a = At(pieces.size());
        std::size_t b = At(pieces.size());
        switch (Pick(3)) {
        case 0:
            pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(a));
            break;
        case 1:
            pieces.insert(pieces.begin() + static_cast<std::ptrdiff_t>(a), pieces[b]);
            break;
        default:
            std::swap(pieces[a], pieces[b]);
        }
        std::string out;
        for (const std::string& p : pieces)
            out += p;
        return out;
    }

    std::mt19937 rng_;
};

int Abort(void* steps)
{
    return ++*static_cast<int*>(steps) > 200;
}

// Prepares and runs what was translated, with SQLite stopped before long work.
void RunOnSqlite(TestDb& db, const std::string& sql, const std::vector<int>& positional, const std::string& source)
{
    EXPECT_EQ(sql.find_first_of("\x01\x02"), std::string::npos) << source;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db.db(), sql.c_str(), static_cast<int>(sql.size()), &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return;
    }
    std::size_t unnamed = 0;
    for (int i = 1; i <= sqlite3_bind_parameter_count(st); ++i)
        unnamed += sqlite3_bind_parameter_name(st, i) == nullptr;
    EXPECT_EQ(unnamed, positional.size()) << source << "\n" << sql;
    int steps = 0;
    sqlite3_progress_handler(db.db(), 1000, Abort, &steps);
    for (int rows = 0; rows < 1000 && sqlite3_step(st) == SQLITE_ROW; ++rows) {
    }
    sqlite3_progress_handler(db.db(), 0, nullptr, nullptr);
    sqlite3_finalize(st);
}

TEST(TranslateFuzz, MutatedModuleTextsTranslateOrRaiseTranslateError)
{
    constexpr int kMutantsPerText = 1500;
    int translated = 0;
    int refused = 0;
    unsigned seed = 20240305;
    for (const ModuleText& text : AllModuleTexts()) {
        TestDb db;
        Mutator mutator(seed++);
        for (int i = 0; i < kMutantsPerText; ++i) {
            std::string mutant = mutator.Mutate(text.sql);
            // exactly as long as the text: a read past its end is out of bounds
            std::unique_ptr<char[]> buffer(new char[mutant.size() ? mutant.size() : 1]);
            std::copy(mutant.begin(), mutant.end(), buffer.get());
            std::string_view view(buffer.get(), mutant.size());
            ado::tsql::Batch batch;
            try {
                batch = ado::tsql::Translate(view, TestSchema());
            } catch (const ado::tsql::TranslateError& e) {
                EXPECT_LE(e.Offset(), mutant.size());
                EXPECT_GE(e.Line(), 1);
                EXPECT_GE(e.Column(), 1);
                ++refused;
                continue;
            }
            ++translated;
            for (const ado::tsql::Statement& s : batch) {
                RunOnSqlite(db, s.sql, s.positional, mutant);
                if (s.guard)
                    RunOnSqlite(db, s.guard->sql, s.guard->positional, mutant);
            }
        }
    }
    RecordProperty("translated", translated);
    RecordProperty("refused", refused);
    // the mutations reach both outcomes, or they test nothing
    EXPECT_GT(translated, 1000);
    EXPECT_GT(refused, 1000);
}

TEST(TranslateFuzz, EveryPrefixOfEveryText)
{
    for (const ModuleText& text : AllModuleTexts()) {
        for (std::size_t n = 0; n <= text.sql.size(); ++n) {
            std::unique_ptr<char[]> buffer(new char[n ? n : 1]);
            std::copy(text.sql.begin(), text.sql.begin() + static_cast<std::ptrdiff_t>(n), buffer.get());
            try {
                ado::tsql::Translate(std::string_view(buffer.get(), n), TestSchema());
            } catch (const ado::tsql::TranslateError&) {
            }
        }
    }
}

}  // namespace
