#include "platform/command_line.h"

std::vector<std::string> SplitCommandLine(const char* p) {
    std::vector<std::string> words;
    while (true) {
        while (*p == ' ' || *p == '\t') p++;
        if (!*p) break;
        std::string word;
        bool quoted = false;
        for (; *p && (quoted || (*p != ' ' && *p != '\t')); p++) {
            if (*p == '\\') {
                size_t slashes = 0;
                while (*p == '\\') slashes++, p++;
                if (*p == '"') {
                    // 2n backslashes + quote: n backslashes and a quote that toggles;
                    // 2n+1 backslashes + quote: n backslashes and a literal quote.
                    word.append(slashes / 2, '\\');
                    if (slashes % 2) {
                        word += '"';
                        continue;
                    }
                } else {
                    word.append(slashes, '\\');
                    p--;
                    continue;
                }
            }
            if (*p == '"') {
                if (quoted && p[1] == '"') {  // "" inside quotes is a literal quote
                    word += '"';
                    p++;
                } else {
                    quoted = !quoted;
                }
            } else {
                word += *p;
            }
        }
        words.push_back(word);
    }
    return words;
}

std::string QuoteCommandWord(const std::string& word) {
    if (!word.empty() && word.find_first_of(" \t\n\v\"") == std::string::npos) return word;
    std::string quoted = "\"";
    size_t slashes = 0;
    for (char c : word) {
        if (c == '\\') {
            slashes++;
            continue;
        }
        // Backslashes before a quote are doubled and the quote escaped; elsewhere they are literal.
        quoted.append(c == '"' ? 2 * slashes + 1 : slashes, '\\');
        quoted += c;
        slashes = 0;
    }
    quoted.append(2 * slashes, '\\');  // before the closing quote
    quoted += '"';
    return quoted;
}

std::string JoinCommandLine(const std::vector<std::string>& words) {
    std::string line;
    for (const std::string& word : words) {
        if (!line.empty()) line += ' ';
        line += QuoteCommandWord(word);
    }
    return line;
}
