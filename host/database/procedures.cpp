// The host's stored procedures (procedures.md): SQLite SQL bound by name on the caller's
// connection. The layer runs every call under a savepoint of its own, so a procedure that raises
// leaves nothing behind; every procedure here reads all its parameters before it writes, so a
// code other than 0 is answered before anything is written (the deletion log of "PUsunW;1" for
// a missing key excepted, as its contract asks).
#include <charconv>
#include <cmath>
#include <optional>

#include "hostdb.h"

namespace hostdb {
namespace {

using Named = std::vector<std::pair<String, Variant>>;

// SQL Server day numbers count from 1900-01-01, the class library's dates from 1899-12-30.
constexpr double kDayOffset = 2.0;

// A parameter value that cannot be read as the kind the procedure needs: the call answers 1.
struct Malformed {};

bool IsBlank(char c) { return c == ' '; }

String WithoutBlanks(const String& s)
{
    std::size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b]))
        ++b;
    while (e > b && IsBlank(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

// A whole number written as an optional "-" and digits.
std::optional<long long> ParseWhole(const String& text, long long low, long long high)
{
    String s = WithoutBlanks(text);
    std::size_t digits = !s.empty() && s[0] == '-' ? 1 : 0;
    if (digits == s.size() || s.size() - digits > 18 ||
        s.find_first_not_of("0123456789", digits) != String::npos)
        return std::nullopt;
    long long value = 0;
    std::from_chars(s.data(), s.data() + s.size(), value);
    if (value < low || value > high)
        return std::nullopt;
    return value;
}

class Call {
public:
    Call(TProcedureCall& call, const char* name) : call_(call), name_(name) {}

    const char* Name() const { return name_; }
    TADOConnection* Connection() const { return call_.Connection(); }

    // The value as the caller gave it; a parameter it does not carry, or one never assigned,
    // is NULL.
    Variant Raw(const char* parameter) const
    {
        Variant v = call_.Param(parameter);
        return v.IsEmpty() ? Variant::Null() : v;
    }

    Variant Text(const char* parameter) const
    {
        Variant v = Raw(parameter);
        return v.IsNull() ? v : Variant(v.AsString());
    }

    // SQL Server's int: numbers truncated toward zero, texts of digits.
    Variant Int(const char* parameter) const
    {
        Variant v = Raw(parameter);
        if (v.IsNull())
            return v;
        constexpr double low = -2147483648.0, high = 2147483647.0;
        if (v.Type() == varDate)
            throw Malformed{};
        if (v.IsNumeric()) {
            double d = std::trunc(v.AsDouble());
            if (!std::isfinite(d) || d < low || d > high)
                throw Malformed{};
            return Variant(static_cast<int>(d));
        }
        if (auto n = ParseWhole(v.AsString(), static_cast<long long>(low), static_cast<long long>(high)))
            return Variant(static_cast<int>(*n));
        throw Malformed{};
    }

    Variant Float(const char* parameter) const
    {
        Variant v = Raw(parameter);
        if (v.IsNull())
            return v;
        if (v.Type() == varDate)
            return Variant(v.AsDouble() - kDayOffset);
        if (v.IsNumeric())
            return Variant(v.AsDouble());
        String s = WithoutBlanks(v.AsString());
        double d = 0;
        auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), d);
        if (s.empty() || error != std::errc() || end != s.data() + s.size() || !std::isfinite(d))
            throw Malformed{};
        return Variant(d);
    }

    // A date-time as its SQL Server day number.
    Variant Date(const char* parameter) const
    {
        Variant v = Raw(parameter);
        if (v.IsNull())
            return v;
        try {
            return Variant(v.AsDateTime().Val() - kDayOffset);
        } catch (const Exception&) {
            throw Malformed{};
        }
    }

    // A bit: 1 or 0.
    Variant Bit(const char* parameter) const
    {
        Variant v = Raw(parameter);
        if (v.IsNull())
            return v;
        try {
            return Variant(v.AsBoolean() ? 1 : 0);
        } catch (const Exception&) {
            throw Malformed{};
        }
    }

    // Output and input-output parameters only: an input parameter never carries a value back.
    void SetOutput(const char* parameter, const Variant& value)
    {
        TParameter* p = call_.Parameters() ? call_.Parameters()->FindParam(parameter) : nullptr;
        if (p && (p->Direction() == pdOutput || p->Direction() == pdInputOutput))
            p->SetValue(value);
    }

    void Return(int code) { call_.SetReturnValue(code); }

    TSqlResult Sql(const String& sql, const Named& named = {}) { return Connection()->RunNamed(sql, named); }
    int Changes(const String& sql, const Named& named) { return Sql(sql, named).changes; }
    void SetResult(TSqlResult rows) { call_.SetResult(std::move(rows)); }

    // The test seam: a row of kyv_wynik_procedury makes the procedure write nothing and answer
    // its value. True when it did.
    bool Forced()
    {
        TSqlResult r = Sql("select wynik from kyv_wynik_procedury where procedura = :name",
                           {{"name", Variant(String(name_))}});
        int code = r.rows.empty() || r.rows[0][0].IsNull() ? 0 : r.rows[0][0].AsInteger();
        if (code == 0)
            return false;
        Return(code);
        return true;
    }

    static Variant Now() { return Variant(::Now().Val() - kDayOffset); }

private:
    TProcedureCall& call_;
    const char* name_;
};

// ---- "PZapSzablTrasy;1" ----

void ZapSzablTrasy(Call& c)
{
    if (c.Forced())
        return;
    Named v = {{"nazwa", c.Text("@nazwa")},
               {"czas_jazdy", c.Float("@czas_jazdy")},
               {"czas_przejazdu", c.Float("@czas_przejazdu")},
               {"km", c.Int("@km")},
               {"km_zagr", c.Int("@km_zagr")},
               {"wsp_trasy", c.Float("@wsp_trasy")},
               {"kolor", c.Int("@kolor")},
               {"czy_duza", c.Int("@czy_duza")},
               {"opis", c.Text("@opis")},
               {"koszt_trasy", c.Float("@koszt_trasy")}};
    Variant id = c.Int("@id");
    if (v[0].second.IsNull())
        return c.Return(1);
    if (id.IsNull()) {
        c.Changes("insert into szablon_trasy (nazwa, czas_jazdy, czas_przejazdu, km, km_zagr, wsp_trasy, kolor,\n"
                  "                           czy_duza, opis, koszt_trasy)\n"
                  "values (:nazwa, :czas_jazdy, :czas_przejazdu, :km, :km_zagr, :wsp_trasy, :kolor,\n"
                  "        coalesce(:czy_duza, 0), :opis, :koszt_trasy)",
                  v);
        c.SetOutput("@id", Variant(static_cast<int>(c.Connection()->LastInsertRowId())));
        return c.Return(0);
    }
    v.emplace_back("id", id);
    int changed = c.Changes("update szablon_trasy\n"
                            "set nazwa = :nazwa, czas_jazdy = :czas_jazdy, czas_przejazdu = :czas_przejazdu,\n"
                            "    km = :km, km_zagr = :km_zagr, wsp_trasy = :wsp_trasy, kolor = :kolor,\n"
                            "    czy_duza = coalesce(:czy_duza, czy_duza),\n"
                            "    opis = coalesce(:opis, opis),\n"
                            "    koszt_trasy = coalesce(:koszt_trasy, koszt_trasy)\n"
                            "where id_sztr = :id",
                            v);
    c.Return(changed == 0 ? 101 : 0);
}

// ---- "PZapSzablTrasyM;1" ----

void ZapSzablTrasyM(Call& c)
{
    if (c.Forced())
        return;
    Named v = {{"id_sztr", c.Int("@id_sztr")}, {"id_", c.Int("@id_")}, {"tabela", c.Int("@tabela")},
               {"numer", c.Int("@numer")}};
    for (const auto& [name, value] : v)
        if (value.IsNull())
            return c.Return(1);
    if (v[3].second.AsInteger() < 0)
        return c.Return(1);
    if (c.Sql("select 1 from szablon_trasy where id_sztr = :id_sztr", v).rows.empty())
        return c.Return(101);
    int changed = c.Changes("update szablon_trasy_miejsce set id_ = :id_, tabela = :tabela\n"
                            "where id_sztr = :id_sztr and numer = :numer",
                            v);
    if (changed == 0)
        c.Changes("insert into szablon_trasy_miejsce (id_sztr, id_, tabela, numer)\n"
                  "values (:id_sztr, :id_, :tabela, :numer)",
                  v);
    c.Return(0);
}

// ---- "PUsunW;1" ----

// The only tables a record may be deleted from, each with its key column and its own statement.
// Adding one is a change of this list; no parameter ever reaches the SQL text.
struct DeletableTable {
    const char* table;
    const char* key;
    const char* statement;
};

constexpr DeletableTable kDeletableTables[] = {
    {"szablon_trasy", "id_sztr", "delete from szablon_trasy where id_sztr = :id"},
    {"dokument_plik", "id_dp", "delete from dokument_plik where id_dp = :id"},
    {"koszt", "id_koszt", "delete from koszt where id_koszt = :id"},
    {"flota_leasing", "id_leasing", "delete from flota_leasing where id_leasing = :id"},
};

// ASCII letters without regard to case, nothing trimmed.
bool SameAsciiText(const String& a, const char* b)
{
    String other(b);
    if (a.size() != other.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto fold = [](char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; };
        if (fold(a[i]) != fold(other[i]))
            return false;
    }
    return true;
}

void UsunW(Call& c)
{
    Variant table = c.Text("@tabela");
    Variant key = c.Text("@nazwa_id");
    const DeletableTable* entry = nullptr;
    if (!table.IsNull() && !key.IsNull())
        for (const DeletableTable& t : kDeletableTables)
            if (SameAsciiText(table.AsString(), t.table) && SameAsciiText(key.AsString(), t.key))
                entry = &t;
    if (!entry) {
        auto shown = [](const Variant& v) { return v.IsNull() ? String("NULL") : v.AsString(); };
        String message = "PUsunW: usuwanie z tabeli '" + shown(table) + "' po kolumnie '" + shown(key) +
                         "' jest niedozwolone";
        c.Connection()->FailWith({ado::EngineError(50000, message)}, message);
    }
    if (c.Forced())
        return;
    Variant id = c.Int("@id");
    Variant userId = c.Int("@id_u");
    Variant forced = c.Int("@czy_wymuszenie");
    if (id.IsNull())
        return c.Return(1);
    int deleted = c.Changes(entry->statement, {{"id", id}});
    Variant T = Variant(String(entry->table));
    if (deleted == 1 && !forced.IsNull() && forced.AsInteger() == 1)
        c.Changes("delete from kyv_powiazanie where tabela = :T and id_rek = :id and wymuszenie_usuwa = 1",
                  {{"T", T}, {"id", id}});
    c.Changes("insert into kyv_dziennik_usuniec (tabela, nazwa_id, id_rek, id_u, czy_wymuszenie, usunieto, data)\n"
              "values (:T, :K, :id, :id_u, :czy_wymuszenie, :n, :now)",
              {{"T", T},
               {"K", Variant(String(entry->key))},
               {"id", id},
               {"id_u", userId},
               {"czy_wymuszenie", forced},
               {"n", Variant(deleted)},
               {"now", Call::Now()}});
    c.Return(deleted == 1 ? 0 : 101);
}

// ---- "PCanDel;1" ----

constexpr int kAnswerLength = 4000;

void CanDel(Call& c)
{
    c.SetOutput("@odp", Variant(String()));
    if (c.Forced())
        return;
    Variant id = c.Int("@id");
    Variant table = c.Text("@tabela");
    Variant language = c.Int("@id_jezyka");
    Variant forcedParam = c.Int("@czy_wymuszenie");
    if (table.IsNull() || id.IsNull())
        return c.Return(0);
    bool forced = !forcedParam.IsNull() && forcedParam.AsInteger() != 0;
    TSqlResult rows = c.Sql("select blokuje, tresc from kyv_powiazanie\n"
                            "where tabela = :tabela and id_rek = :id\n"
                            "  and (id_jezyka is null or id_jezyka = :id_jezyka)\n"
                            "  and (:forced = 0 or (blokuje = 1 and wymuszenie_usuwa = 0))\n"
                            "order by id_pw",
                            {{"tabela", table}, {"id", id}, {"id_jezyka", language}, {"forced", Variant(forced ? 1 : 0)}});
    String blocking, warning;
    for (const auto& row : rows.rows) {
        String& part = !row[0].IsNull() && row[0].AsInteger() != 0 ? blocking : warning;
        if (!part.empty())
            part += ";";
        part += row[1].AsString();
    }
    String answer = blocking.empty() && warning.empty() ? String() : blocking + "^" + warning;
    if (Length(answer) > kAnswerLength)
        answer = Copy(answer, 1, kAnswerLength);
    c.SetOutput("@odp", Variant(answer));
    c.Return(0);
}

// ---- "PPobTlumacz;1" ----

void PobTlumacz(Call& c)
{
    if (c.Forced())
        return;
    c.SetResult(c.Sql("select formularz, komponent, tresc, wlasciwosc, left_, top_, height_, width_, visible_\n"
                      "from VTlumaczenie\n"
                      "where id_jezyka = :id_jezyka and nazwa_dll = :nazwa_dll\n"
                      "order by formularz, id_el",
                      {{"id_jezyka", c.Int("@id_jezyka")}, {"nazwa_dll", c.Text("@nazwa_dll")}}));
    c.Return(0);
}

// ---- "PZapDokPlik;1" ----

void ZapDokPlik(Call& c)
{
    if (c.Forced())
        return;
    Variant path = c.Text("@sciezka");
    Variant subfolder = c.Text("@podkatalog");
    Variant tableText = c.Text("@tabela");
    Variant recordId = c.Int("@id_");
    Variant userId = c.Int("@id_u");
    Variant id = c.Int("@id");
    if (path.IsNull() || tableText.IsNull() || recordId.IsNull())
        return c.Return(1);
    std::optional<long long> table = ParseWhole(tableText.AsString(), -32768, 32767);
    if (!table)
        return c.Return(1);
    Named v = {{"T", Variant(static_cast<int>(*table))},
               {"id_", recordId},
               {"sciezka", path},
               {"podkatalog", subfolder},
               {"id_u", userId}};
    if (id.IsNull()) {
        v.emplace_back("now", Call::Now());
        c.Changes("insert into dokument_plik (tabela, id_, sciezka, podkatalog, id_u, data_dodania)\n"
                  "values (:T, :id_, :sciezka, :podkatalog, :id_u, :now)",
                  v);
        c.SetOutput("@id", Variant(static_cast<int>(c.Connection()->LastInsertRowId())));
        return c.Return(0);
    }
    v.emplace_back("id", id);
    int changed = c.Changes("update dokument_plik set tabela = :T, id_ = :id_, sciezka = :sciezka,\n"
                            "                        podkatalog = :podkatalog, id_u = :id_u\n"
                            "where id_dp = :id",
                            v);
    c.Return(changed == 0 ? 101 : 0);
}

// ---- "PZapUst;1" (the template "zap_ust") ----

void ZapUst(Call& c)
{
    if (c.Forced())
        return;
    Named v = {{"typ", c.Text("@typ")},
               {"nazwa", c.Text("@nazwa")},
               {"form", c.Text("@form")},
               {"menu", c.Text("@menu")},
               {"napis", c.Text("@napis")},
               {"filtr", c.Text("@filtr")},
               {"kolejnosc", c.Int("@kolejnosc")},
               {"czy_widoczny", c.Bit("@czy_widoczny")},
               {"wyrownanie", c.Int("@wyrownanie")},
               {"szer", c.Int("@szer")},
               {"data_od", c.Date("@data_od")},
               {"data_do", c.Date("@data_do")},
               {"id_u", c.Int("@id_u")},
               {"kod_dll", c.Text("@kod_dll")}};
    if (v[0].second.IsNull() || v[1].second.IsNull())
        return c.Return(1);
    c.Changes("delete from ust_form\n"
              "where id_u is :id_u and formularz is :form and kod_dll is :kod_dll\n"
              "  and typ = :typ and nazwa = :nazwa\n"
              "  and (typ = 'TDateTimePicker' or menu is :menu)",
              v);
    c.Changes("insert into ust_form (id_u, formularz, kod_dll, typ, nazwa, menu, napis, filtr, kolejnosc,\n"
              "                      szerokosc, czy_widoczny, wyrownanie, data_od, data_do)\n"
              "values (:id_u, :form, :kod_dll, :typ, :nazwa, :menu, :napis, :filtr, :kolejnosc,\n"
              "        :szer, :czy_widoczny, :wyrownanie, :data_od, :data_do)",
              v);
    c.Return(0);
}

// ---- "PPobUst2;1" (the template "pob_ust2") ----

void PobUst2(Call& c)
{
    if (c.Forced())
        return;
    c.SetResult(c.Sql("select * from ust_form\n"
                      "where formularz is :form and kod_dll is :kod_dll and id_u is :id_u\n"
                      "order by typ, kolejnosc, id_uf",
                      {{"form", c.Text("@form")}, {"kod_dll", c.Text("@kod_dll")}, {"id_u", c.Int("@id_u")}}));
    c.Return(0);
}

// ---- the registry ----

struct ProcedureDef {
    const char* name;
    std::vector<const char*> parameters;  // besides the return value
    void (*body)(Call&);
};

const ProcedureDef kProcedures[] = {
    {"PZapSzablTrasy",
     {"@nazwa", "@czas_jazdy", "@czas_przejazdu", "@km", "@km_zagr", "@wsp_trasy", "@kolor", "@czy_duza", "@opis",
      "@koszt_trasy", "@id"},
     ZapSzablTrasy},
    {"PZapSzablTrasyM", {"@id_sztr", "@id_", "@tabela", "@numer"}, ZapSzablTrasyM},
    {"PUsunW", {"@tabela", "@nazwa_id", "@id_u", "@czy_wymuszenie", "@id"}, UsunW},
    {"PCanDel", {"@id", "@tabela", "@id_jezyka", "@czy_wymuszenie", "@odp"}, CanDel},
    {"PPobTlumacz", {"@id_jezyka", "@nazwa_dll"}, PobTlumacz},
    {"PZapDokPlik", {"@sciezka", "@podkatalog", "@tabela", "@id_", "@id_u", "@id"}, ZapDokPlik},
    {"PZapUst",
     {"@typ", "@form", "@nazwa", "@menu", "@napis", "@filtr", "@kolejnosc", "@czy_widoczny", "@wyrownanie", "@szer",
      "@data_od", "@data_do", "@id_u", "@kod_dll"},
     ZapUst},
    {"PPobUst2", {"@form", "@kod_dll", "@id_u"}, PobUst2},
};

// The server binds the call's parameters before the body runs: one it does not know fails the
// call, whatever its value.
void CheckParameters(TProcedureCall& call, const ProcedureDef& def)
{
    TParameters* parameters = call.Parameters();
    for (int i = 0; parameters && i < parameters->Count(); ++i) {
        TParameter* p = parameters->Items(i);
        if (p->Direction() == pdReturnValue)
            continue;
        bool known = false;
        for (const char* name : def.parameters)
            known = known || SameText(p->Name(), name);
        if (!known) {
            String message = p->Name() + " is not a parameter for procedure " + def.name + ".";
            call.Connection()->FailWith({ado::EngineError(8145, message)}, message);
        }
    }
}

void Run(TProcedureCall& call, const ProcedureDef& def)
{
    CheckParameters(call, def);
    Call c(call, def.name);
    try {
        def.body(c);
    } catch (const Malformed&) {
        c.Return(1);
    }
}

}  // namespace

void RegisterProcedures()
{
    for (const ProcedureDef& def : kProcedures)
        ado::RegisterStoredProcedure(def.name, [&def](TProcedureCall& call) { Run(call, def); });
}

std::vector<String> ProcedureNames()
{
    std::vector<String> names;
    for (const ProcedureDef& def : kProcedures)
        names.emplace_back(def.name);
    return names;
}

}  // namespace hostdb
