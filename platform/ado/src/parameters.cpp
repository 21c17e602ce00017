#include "ado/parameters.h"

#include <algorithm>

#include "ado/errors.h"

// ---- TParameter ----

void TParameter::SetValue(const Variant& value)
{
    if (value.IsNull() || value.IsEmpty()) {
        value_ = value;
        return;
    }
    // The value takes the parameter's type, as the provider converts it when it is bound.
    switch (dataType_) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc: value_ = Variant(value.AsInteger()); break;
    case ftLargeint: value_ = Variant(static_cast<long long>(value.AsInt64())); break;
    case ftBoolean: value_ = Variant(value.AsBoolean()); break;
    case ftFloat:
    case ftCurrency:
    case ftBCD: value_ = Variant(value.AsDouble()); break;
    case ftDate:
    case ftTime:
    case ftDateTime: value_ = Variant(value.AsDateTime()); break;
    case ftString:
    case ftWideString:
    case ftMemo:
    case ftWideMemo:
    case ftFixedChar: value_ = Variant(value.AsString()); break;
    default: value_ = value; break;
    }
}

int TParameter::Index() const
{
    if (!collection_)
        return -1;
    for (int i = 0; i < collection_->Count(); ++i)
        if (collection_->Items(i) == this)
            return i;
    return -1;
}

void TParameter::Assign(TPersistent* source)
{
    if (auto* p = dynamic_cast<TParameter*>(source)) {
        name_ = p->name_;
        dataType_ = p->dataType_;
        direction_ = p->direction_;
        precision_ = p->precision_;
        numericScale_ = p->numericScale_;
        size_ = p->size_;
        attributes_ = p->attributes_;
        value_ = p->value_;
        return;
    }
    TPersistent::Assign(source);
}

// ---- TParameters ----

TParameters::~TParameters() = default;

TParameter* TParameters::Items(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError("List index out of bounds (" + IntToStr(index) + ")");
    return items_[static_cast<std::size_t>(index)].get();
}

TParameter* TParameters::FindParam(const String& name) const
{
    for (const auto& p : items_)
        if (AnsiSameText(p->Name(), name))
            return p.get();
    return nullptr;
}

TParameter* TParameters::ParamByName(const String& name) const
{
    TParameter* p = FindParam(name);
    if (!p)
        throw EADOError("Parameter '" + name + "' not found");
    return p;
}

TParameter* TParameters::AddParameter()
{
    items_.push_back(std::make_unique<TParameter>(this));
    return items_.back().get();
}

TParameter* TParameters::CreateParameter(const String& name, TFieldType dataType, TParameterDirection direction,
                                         int size, const Variant& value)
{
    TParameter* p = AddParameter();
    p->SetName(name);
    p->SetDataType(dataType);
    p->SetDirection(direction);
    p->SetSize(size);
    p->SetValue(value);
    return p;
}

void TParameters::Delete(int index)
{
    Items(index);
    items_.erase(items_.begin() + index);
}

void TParameters::Clear() { items_.clear(); }

void TParameters::Assign(TPersistent* source)
{
    if (auto* other = dynamic_cast<TParameters*>(source)) {
        if (other == this)
            return;
        Clear();
        for (int i = 0; i < other->Count(); ++i)
            AddParameter()->Assign(other->Items(i));
        return;
    }
    TPersistent::Assign(source);
}

namespace {
bool IsNameChar(char c)
{
    unsigned char u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || c == '_' || u >= 0x80;
}
}  // namespace

String TParameters::ParseSQL(const String& sql, bool doCreate, std::vector<String>* names)
{
    String out;
    std::vector<String> found;
    std::size_t i = 0;
    while (i < sql.size()) {
        char c = sql[i];
        // Quoted texts, bracketed names and comments are copied as they stand.
        if (c == '\'' || c == '"' || c == '[') {
            char close = c == '[' ? ']' : c;
            std::size_t j = i + 1;
            while (j < sql.size()) {
                if (sql[j] == close) {
                    if (close != ']' && j + 1 < sql.size() && sql[j + 1] == close) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            std::size_t end = std::min(j + 1, sql.size());
            out.append(sql, i, end - i);
            i = end;
            continue;
        }
        if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            std::size_t end = sql.find('\n', i);
            end = end == String::npos ? sql.size() : end;
            out.append(sql, i, end - i);
            i = end;
            continue;
        }
        if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
            std::size_t end = sql.find("*/", i + 2);
            end = end == String::npos ? sql.size() : end + 2;
            out.append(sql, i, end - i);
            i = end;
            continue;
        }
        if (c == ':' && i + 1 < sql.size() && sql[i + 1] == ':') {
            out += ':';  // "::" stands for a literal colon
            i += 2;
            continue;
        }
        if (c == ':' && i + 1 < sql.size() && IsNameChar(sql[i + 1])) {
            std::size_t j = i + 1;
            while (j < sql.size() && IsNameChar(sql[j]))
                ++j;
            found.push_back(sql.substr(i + 1, j - i - 1));
            out += '?';
            i = j;
            continue;
        }
        out += c;
        ++i;
    }
    if (doCreate) {
        std::vector<std::unique_ptr<TParameter>> rebuilt;
        for (const String& name : found) {
            bool seen = std::any_of(rebuilt.begin(), rebuilt.end(),
                                    [&](const auto& p) { return AnsiSameText(p->Name(), name); });
            if (seen)
                continue;
            auto p = std::make_unique<TParameter>(this);
            if (TParameter* old = FindParam(name))
                p->Assign(old);
            p->SetName(name);
            rebuilt.push_back(std::move(p));
        }
        items_ = std::move(rebuilt);
    }
    if (names)
        *names = std::move(found);
    return out;
}
