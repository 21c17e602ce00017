#include "shared/funkcje.h"
#include "vcl/db.h"

SCheck::SCheck(TField* idField, TField* guidField)
{
    if (idField && !idField->IsNull())
        id = idField->AsInteger();
    // The text form, whatever kind of field holds it: a wrong text raises the conversion error.
    if (guidField && !guidField->IsNull())
        guid = StringToGUID(guidField->AsString());
}

bool SCheck::IsEmpty() const { return id <= 0 && guid.IsEmpty(); }

void SCheck::Clear()
{
    id = 0;
    guid = GUID_NULL;
}

bool SCheck::operator==(const SCheck& other) const
{
    if (id > 0 && id == other.id)
        return true;
    return !guid.IsEmpty() && guid == other.guid;
}
