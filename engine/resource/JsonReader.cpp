/*
 * Parses JSON text into a RapidJSON document while limiting how deeply it may nest. The reader
 * sends its events to DepthLimit, which counts open arrays and objects and forwards the events to
 * the document; a false answer from it ends the parse. parseJson then turns the outcome into a
 * filled document, or a null one with a message.
 */
#include "engine/resource/JsonReader.h"

#include <rapidjson/encodedstream.h>
#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <cstddef>
#include <string>

namespace eng {

namespace {

// Passes the reader's events on to the document, and stops the parse at the first array or object
// that would go deeper than the limit.
class DepthLimit {
public:
    DepthLimit(rapidjson::Document& doc, unsigned maxDepth) : m_doc(doc), m_max(maxDepth) {}
    bool tooDeep() const { return m_tooDeep; }

    bool Null() { return m_doc.Null(); }
    bool Bool(bool b) { return m_doc.Bool(b); }
    bool Int(int i) { return m_doc.Int(i); }
    bool Uint(unsigned u) { return m_doc.Uint(u); }
    bool Int64(int64_t i) { return m_doc.Int64(i); }
    bool Uint64(uint64_t u) { return m_doc.Uint64(u); }
    bool Double(double d) { return m_doc.Double(d); }
    bool RawNumber(const char* s, rapidjson::SizeType n, bool copy) { return m_doc.RawNumber(s, n, copy); }
    // The reader asks for a copy when it parses from a read-only stream, so the document does not
    // point into the caller's text.
    bool String(const char* s, rapidjson::SizeType n, bool copy) { return m_doc.String(s, n, copy); }
    bool Key(const char* s, rapidjson::SizeType n, bool copy) { return m_doc.Key(s, n, copy); }
    bool StartObject() { return enter() && m_doc.StartObject(); }
    bool EndObject(rapidjson::SizeType members) {
        // An end event follows only a start that was let in, so the count cannot drop below zero.
        --m_depth;
        return m_doc.EndObject(members);
    }
    bool StartArray() { return enter() && m_doc.StartArray(); }
    bool EndArray(rapidjson::SizeType elements) {
        --m_depth;
        return m_doc.EndArray(elements);
    }

private:
    bool enter() {
        // With a limit of 2, "[[1]]" passes, while the third bracket of "[[[1]]]" raises the count
        // to 3 and stops the parse. A limit of 0 still allows a bare number or string.
        if (++m_depth <= m_max) return true;
        m_tooDeep = true;
        return false;
    }
    rapidjson::Document& m_doc;
    unsigned m_max;
    unsigned m_depth = 0;
    bool m_tooDeep = false;
};

}  // namespace

bool parseJson(std::string_view text, rapidjson::Document& doc, std::string& error, unsigned maxDepth) {
    doc.SetNull();
    rapidjson::Reader reader;
    rapidjson::MemoryStream bytes(text.data(), text.size());
    // This stream skips a UTF-8 byte order mark at the start of the text.
    rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> stream(bytes);
    rapidjson::ParseResult result;
    bool tooDeep = false;
    // The document takes the parsed value only when the whole parse succeeds.
    auto generator = [&](rapidjson::Document& target) {
        DepthLimit limit(target, maxDepth);
        result = reader.Parse<rapidjson::kParseIterativeFlag>(stream, limit);
        tooDeep = limit.tooDeep();
        return !result.IsError();
    };
    // Runs the generator at once; result and tooDeep live outside it so that they can be read
    // afterwards.
    doc.Populate(generator);
    if (!result.IsError()) return true;
    doc.SetNull();
    // RapidJSON reports a stop by the handler only as a terminated parse, so the flag is needed to
    // name the real reason.
    if (tooDeep) {
        error = "nested deeper than ";
        error += std::to_string(maxDepth);
        error += " levels";
    } else {
        error = rapidjson::GetParseError_En(result.Code());
    }
    error += " at offset ";
    error += std::to_string(result.Offset());
    return false;
}

}  // namespace eng
