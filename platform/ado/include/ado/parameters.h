// Parameters of ADO commands, queries and stored procedures.
#pragma once

#include <memory>
#include <vector>

#include "vcl/db.h"

enum TParameterDirection { pdUnknown, pdInput, pdOutput, pdInputOutput, pdReturnValue };

enum TParameterAttribute { paSigned = 0x10, paNullable = 0x40, paLong = 0x80 };
using TParameterAttributes = int;

class TParameters;

class TParameter : public TPersistent {
    KYV_CLASS(TParameter, TPersistent)
public:
    explicit TParameter(TParameters* collection) : collection_(collection) {}

    const String& Name() const { return name_; }
    void SetName(const String& name) { name_ = name; }
    TFieldType DataType() const { return dataType_; }
    void SetDataType(TFieldType type) { dataType_ = type; }
    TParameterDirection Direction() const { return direction_; }
    void SetDirection(TParameterDirection direction) { direction_ = direction; }
    int Precision() const { return precision_; }
    void SetPrecision(int precision) { precision_ = precision; }
    int NumericScale() const { return numericScale_; }
    void SetNumericScale(int scale) { numericScale_ = scale; }
    int Size() const { return size_; }
    void SetSize(int size) { size_ = size; }
    TParameterAttributes Attributes() const { return attributes_; }
    void SetAttributes(TParameterAttributes attributes) { attributes_ = attributes; }
    const Variant& Value() const { return value_; }
    // A value that does not fit the parameter's type raises EVariantTypeCastError; a text longer
    // than Size is kept whole (the provider's own check answers at execution).
    void SetValue(const Variant& value);
    int Index() const;
    TParameters* Collection() const { return collection_; }

    // Copies name, type, direction, precision, scale, size, attributes and value.
    void Assign(TPersistent* source) override;

private:
    TParameters* collection_;
    String name_;
    TFieldType dataType_ = ftUnknown;
    TParameterDirection direction_ = pdInput;
    int precision_ = 0;
    int numericScale_ = 0;
    int size_ = 0;
    TParameterAttributes attributes_ = 0;
    Variant value_;
};

class TParameters : public TPersistent {
    KYV_CLASS(TParameters, TPersistent)
public:
    TParameters() = default;
    ~TParameters() override;

    int Count() const { return static_cast<int>(items_.size()); }
    // Raises EListError for a bad index.
    TParameter* Items(int index) const;
    TParameter* operator[](int index) const { return Items(index); }
    // Without regard to case, as ADO finds parameters; null when absent.
    TParameter* FindParam(const String& name) const;
    // Raises EADOError "Parameter 'x' not found".
    TParameter* ParamByName(const String& name) const;
    TParameter* AddParameter();
    TParameter* CreateParameter(const String& name, TFieldType dataType, TParameterDirection direction, int size,
                                const Variant& value);
    void Delete(int index);
    void Clear();
    void Assign(TPersistent* source) override;

    // The text with every ":name" outside quotes and comments replaced by "?", and the names in
    // order; with doCreate the collection is rebuilt with one input parameter per distinct name
    // (keeping the settings of parameters that were already there).
    String ParseSQL(const String& sql, bool doCreate, std::vector<String>* names = nullptr);

private:
    std::vector<std::unique_ptr<TParameter>> items_;
};
