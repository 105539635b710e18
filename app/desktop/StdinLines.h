#pragma once
#include <string>

// Standard input, line by line, for the headless session: also returns (false) when a signal asks the
// session to end (EndSignals), where a blocking read would wait for the next line.
class StdinLines {
public:
    // The next line without its end; false at the end of input or on an end signal.
    bool next(std::string& line);

private:
    std::string m_buffer;
    bool m_end = false;
};
