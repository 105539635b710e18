#pragma once
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <string>

// One JSON answer line. Thin over RapidJSON's writer (which does the escaping), plus number forms that
// print floats at their own precision (1.1f prints as 1.1, not 1.100000023841858).
class JsonLine {
public:
    JsonLine() : m_writer(m_buffer) {}

    JsonLine& beginObject() {
        m_writer.StartObject();
        return *this;
    }
    JsonLine& endObject() {
        m_writer.EndObject();
        return *this;
    }
    JsonLine& beginArray() {
        m_writer.StartArray();
        return *this;
    }
    JsonLine& endArray() {
        m_writer.EndArray();
        return *this;
    }
    JsonLine& key(const std::string& k);
    JsonLine& value(const std::string& s);
    JsonLine& value(const char* s) { return value(std::string(s)); }
    JsonLine& value(bool b) {
        m_writer.Bool(b);
        return *this;
    }
    JsonLine& value(int i) {
        m_writer.Int(i);
        return *this;
    }
    JsonLine& value(unsigned i) {
        m_writer.Uint(i);
        return *this;
    }
    JsonLine& value(long long i) {
        m_writer.Int64(i);
        return *this;
    }
    JsonLine& value(unsigned long long i) {
        m_writer.Uint64(i);
        return *this;
    }
    // Shortest text that reads back as the same float; null for NaN and infinities.
    JsonLine& value(float f);
    JsonLine& value(double d);
    JsonLine& null() {
        m_writer.Null();
        return *this;
    }
    // A value that is already JSON text, written as it stands.
    JsonLine& raw(const std::string& json) {
        m_writer.RawValue(json.c_str(), json.size(), rapidjson::kObjectType);
        return *this;
    }
    template <class T>
    JsonLine& field(const std::string& k, const T& v) {
        key(k);
        return value(v);
    }

    std::string str() const { return std::string(m_buffer.GetString(), m_buffer.GetSize()); }

    // {"ok":false,"error":message}
    static std::string error(const std::string& message);

private:
    rapidjson::StringBuffer m_buffer;
    rapidjson::Writer<rapidjson::StringBuffer> m_writer;
};
