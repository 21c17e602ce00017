// The route segment list frame set up and opened on 100 000 route segments, against the data
// access layer opening the SELECT that the frame sends, on the same shared connection. Saved
// list settings, sessions and the one-time column fit are off, so the figure is the frame's
// own loading work: set-up, before-open, the open itself, after-open.
#include "list_frame_bench.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "ado/adodb.h"
#include "ado/sqlite_ext.h"
#include "bench_timing.h"
#include "host_app.h"
#include "host_folder.h"
#include "hostapi/module_exports.h"
#include "lista_wirsaki_frame.h"
#include "shared/funkcje.h"
#include "vcl/scripted_driver.h"
#include "win/clock.h"
#include "wirsaki_names.h"

// The frame reads its module's code through the executable it is linked into: here, the bench.
extern "C" UnicodeString _GetDllCode() { return UnicodeString(wirsaki::kModuleName + wirsaki::kModuleSuffix); }

namespace bench {
namespace {

constexpr int kListRows = 100000;
constexpr int kRuns = 5;
// What the list window's settings key and the frame's placement key come to once set-up has
// moved the frame from the tab sheet onto the window.
const char* const kFormName = "lista_wirsaki_form";
const char* const kPlacementKey = "lista_wirsaki_form_";
const int kUserId = 1;

class TSqlite {
public:
    explicit TSqlite(const std::string& path)
    {
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open " + path);
        ado::RegisterSqliteExtensions(db_);
    }
    ~TSqlite() { sqlite3_close(db_); }
    TSqlite(const TSqlite&) = delete;
    TSqlite& operator=(const TSqlite&) = delete;

    void Exec(const std::string& sql)
    {
        char* error = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            std::string text = error ? error : "?";
            sqlite3_free(error);
            throw std::runtime_error(sql + ": " + text);
        }
    }
    sqlite3_stmt* Prepare(const std::string& sql)
    {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error(sql + ": " + sqlite3_errmsg(db_));
        return stmt;
    }
    void Step(sqlite3_stmt* stmt)
    {
        if (sqlite3_step(stmt) != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(db_));
        sqlite3_reset(stmt);
    }
    int Int(const std::string& sql)
    {
        sqlite3_stmt* stmt = Prepare(sql);
        const int value = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : 0;
        sqlite3_finalize(stmt);
        return value;
    }
    std::vector<std::pair<int, std::string>> IdsAndNames(const std::string& sql)
    {
        std::vector<std::pair<int, std::string>> rows;
        sqlite3_stmt* stmt = Prepare(sql);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            rows.emplace_back(sqlite3_column_int(stmt, 0), reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)));
        sqlite3_finalize(stmt);
        return rows;
    }
    sqlite3* Handle() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};

struct TPlace {
    int id;
    int table;  // 11 a city, 50 a GPS object
    std::string name;
};

// Tops the demo route segments up to kListRows rows of the list's view, each with a start and a
// destination place (cities and GPS objects mixed), in one transaction; clears what would make
// the frame read saved settings or sessions, and marks the column fit as done for the window.
void PrepareDatabase(const std::string& path)
{
    TSqlite db(path);
    const int shown = db.Int("select count(*) from VListaSzablTras where id_m_skad is not null and czy_duza = 0");
    std::vector<TPlace> places;
    for (const auto& [id, name] : db.IdsAndNames("select id_m, nazwa from miasto order by id_m"))
        places.push_back({id, 11, name});
    for (const auto& [id, name] : db.IdsAndNames("select id_o, nazwa from gps_obiekt order by id_o"))
        places.push_back({id, 50, name});
    if (places.size() < 2)
        throw std::runtime_error("the demo database has too few places");

    db.Exec("begin");
    sqlite3_stmt* segment = db.Prepare(
        "insert into szablon_trasy (nazwa, czas_jazdy, czas_przejazdu, km, km_zagr, wsp_trasy, kolor, czy_duza, opis, "
        "koszt_trasy) values (?, ?, ?, ?, ?, ?, ?, 0, ?, ?)");
    sqlite3_stmt* place = db.Prepare("insert into szablon_trasy_miejsce (id_sztr, id_, tabela, numer) values (?, ?, ?, ?)");
    const std::size_t n = places.size();
    for (int i = 0; i < kListRows - shown; ++i) {
        const TPlace& from = places[(static_cast<std::size_t>(i) * 7) % n];
        const TPlace& to = places[(static_cast<std::size_t>(i) * 3 + 1) % n];
        const std::string name = from.name + " - " + to.name + " " + std::to_string((i * 7919) % kListRows);
        sqlite3_bind_text(segment, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(segment, 2, (i % 600) / 1440.0);
        sqlite3_bind_double(segment, 3, (i % 900) / 1440.0);
        sqlite3_bind_int(segment, 4, 10 + i % 1200);
        sqlite3_bind_int(segment, 5, i % 300);
        sqlite3_bind_double(segment, 6, 1.0 + (i % 20) / 100.0);
        sqlite3_bind_int(segment, 7, (i * 2654435761u) % 0xFFFFFF);
        if (i % 3 == 0)
            sqlite3_bind_null(segment, 8);
        else
            sqlite3_bind_text(segment, 8, "Trasa wyznaczona do testów wydajności listy", -1, SQLITE_STATIC);
        sqlite3_bind_double(segment, 9, (i % 5000) * 1.25);
        db.Step(segment);
        const sqlite3_int64 id = sqlite3_last_insert_rowid(db.Handle());
        const TPlace* ends[] = {&from, &to};
        for (int number = 0; number < 2; ++number) {
            sqlite3_bind_int64(place, 1, id);
            sqlite3_bind_int(place, 2, ends[number]->id);
            sqlite3_bind_int(place, 3, ends[number]->table);
            sqlite3_bind_int(place, 4, number);
            db.Step(place);
        }
    }
    sqlite3_finalize(segment);
    sqlite3_finalize(place);
    db.Exec(std::string("delete from ust_form where formularz = '") + kFormName + "'");
    db.Exec("delete from sesja");
    db.Exec(std::string("delete from ustawienia where kod = 'ramka_lista_fr';"
                        "insert into ustawienia (co, wartosc, kod, id_u, id_f) values ('") +
            kPlacementKey + "', '1', 'ramka_lista_fr', " + std::to_string(kUserId) + ", NULL)");
    db.Exec("commit");

    const int rows = db.Int("select count(*) from VListaSzablTras where id_m_skad is not null and czy_duza = 0");
    if (rows != kListRows)
        throw std::runtime_error("the list's view yields " + std::to_string(rows) + " rows");
}

// Sets a module switch of "YRB" in the host's settings, which the host reads anew on every ask.
void SetSwitch(kyvtest::HostFolder& host, const std::string& key, const std::string& value)
{
    std::string settings = host.Read("host.ini");
    const std::string section = "[Zmienne.YRB]\n";
    const std::size_t start = settings.find(section);
    if (start == std::string::npos)
        throw std::runtime_error("host.ini has no " + section);
    const std::size_t end = std::min(settings.find("\n[", start + section.size()), settings.size());
    const std::size_t at = settings.find("\n" + key + "=", start + section.size() - 1);
    if (at != std::string::npos && at < end) {
        const std::size_t from = at + key.size() + 2;
        settings.replace(from, settings.find('\n', from) - from, value);
    } else {
        settings.insert(start + section.size(), key + "=" + value + "\n");
    }
    host.WriteSettings(settings);
}

// The list window as the module builds it: the frame on TabSheet1 of a page control.
struct TListWindow {
    TOwned<TForm> form;
    Tlista_wirsaki_frame* frame = nullptr;

    TListWindow() : form(New<TForm>(nullptr))
    {
        form->SetName(kFormName);
        form->SetCaption("Szablony tras");
        form->SetClientWidth(716);
        form->SetClientHeight(580);
        auto* pages = New<TPageControl>(form.get());
        pages->SetName("PageControl1");
        pages->SetParent(form.get());
        pages->SetAlign(alClient);
        auto* sheet = New<TTabSheet>(form.get());
        sheet->SetName("TabSheet1");
        sheet->SetPageControl(pages);
        pages->SetActivePage(sheet);
        frame = New<Tlista_wirsaki_frame>(form.get());
        frame->SetName("frame_list");
        frame->SetParent(sheet);
        frame->SetAlign(alClient);
    }
};

// One set-up of a fresh list window's frame, timed; answers the SELECT it sent.
double OpenFrame(String& sentSql)
{
    // Every run is the first list of the module's lifetime.
    ResetSelectExpressionCapture();
    TListWindow window;
    const double seconds = Seconds([&] {
        window.frame->SetUpList(wirsaki::kModuleFileName, false, window.form->Caption(), window.form->Name(), false);
    });
    TQVRADODataSet* list = window.frame->Lista;
    if (!list->Active() || !window.frame->fullyLoaded || list->RecordCount() != kListRows)
        throw std::runtime_error("the list frame did not load " + std::to_string(kListRows) + " rows");
    // The placement key marked as fitted assumes the frame has left its tab sheet.
    if (window.frame->Parent() != window.form.get())
        throw std::runtime_error("the list frame stayed on its tab sheet");
    sentSql = list->CommandText();
    window.form.reset();
    Application->ProcessMessages();
    return seconds;
}

double OpenPlain(TADOConnection* connection, const String& sql)
{
    TOwned<TQVRADODataSet> query(New<TQVRADODataSet>(nullptr));
    query->SetConnection(connection);
    query->SetCommandText(sql);
    const double seconds = Seconds([&] { query->Open(); });
    if (query->RecordCount() != kListRows)
        throw std::runtime_error("the plain open did not load " + std::to_string(kListRows) + " rows");
    return seconds;
}

}  // namespace

void RunListFrameBench()
{
    auto clock = win::UseManualClock();
    {
        kyvtest::HostFolder host;
        PrepareDatabase(host.UseDemoDatabase());
        for (const char* key : {"cb_run_session", "cb_save_session", "cb_save_session_closing",
                                "zapisuj_filtry_przy_zamknieciu"})
            SetSwitch(host, key, "False");
        SetSwitch(host, "sprawdz_date", "0");
        host::StartHostApplication();
        auto driver = UseScriptedDriver();
        TADOConnection* connection = GetHostConnection();
        if (!connection)
            throw std::runtime_error("no host connection");

        String sql;
        OpenFrame(sql);  // warms the page cache and captures the SELECT
        double frameSeconds = 0, plainSeconds = 0;
        const double ratio = BestRatio(
            kRuns, [&] { return OpenFrame(sql); }, [&] { return OpenPlain(connection, sql); }, &frameSeconds,
            &plainSeconds);
        if (!driver->Boxes().empty())
            throw std::runtime_error("the list frame showed a message: " + driver->Boxes().front().text);
        std::fprintf(stderr, "list frame open: frame %.3f s, data access layer %.3f s\n", frameSeconds, plainSeconds);
        Report("list frame open", ratio, 1.3);
        SetInteractionDriver(nullptr);
    }
    win::SetClock(nullptr);
}

}  // namespace bench
