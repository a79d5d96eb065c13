/*
 * Holds only constant data that the editor hands to its Scintilla control. For Python and for C++
 * it gives a Lexilla lexer name and two space-separated keyword lists. One table gives each style
 * number a colour pair plus bold and italic. A short list of C++ looks reuses style numbers that
 * the main table already sets for Python meanings, so it only gives C++ its look when applied
 * after the table. Nothing here is computed at run time except the two counts.
 */
#include "editor/editor_styles.h"

// For the Python lexer, list0 holds the reserved words, drawn in style 5 (keyword), and list1
// holds the built-in exception, constant and function names, drawn in style 14 (built-in names).
// Adjacent string literals join into one list, so every piece but the last must end with a space
// before the next begins.
const LexerKeywords kPythonKeywords = {
    "python",
    "and as assert async await break class continue def del elif else except finally for from global if import in "
    "is lambda nonlocal not or pass raise return try while with yield",
    "ArithmeticError AssertionError AttributeError BaseException BlockingIOError BrokenPipeError BufferError "
    "BytesWarning ChildProcessError ConnectionAbortedError ConnectionError ConnectionRefusedError "
    "ConnectionResetError DeprecationWarning EOFError Ellipsis EnvironmentError Exception False FileExistsError "
    "FileNotFoundError FloatingPointError FutureWarning GeneratorExit IOError ImportError ImportWarning "
    "IndentationError IndexError InterruptedError IsADirectoryError KeyError KeyboardInterrupt LookupError "
    "MemoryError ModuleNotFoundError NameError None NotADirectoryError NotImplemented NotImplementedError OSError "
    "OverflowError PendingDeprecationWarning PermissionError ProcessLookupError RecursionError ReferenceError "
    "ResourceWarning RuntimeError RuntimeWarning StopAsyncIteration StopIteration SyntaxError SyntaxWarning "
    "SystemError SystemExit TabError TimeoutError True TypeError UnboundLocalError UnicodeDecodeError "
    "UnicodeEncodeError UnicodeError UnicodeTranslateError UnicodeWarning UserWarning ValueError Warning "
    "WindowsError ZeroDivisionError abs all any ascii bin bool breakpoint bytearray bytes callable chr classmethod "
    "compile complex copyright credits delattr dict dir divmod enumerate eval exec exit filter float format "
    "frozenset getattr globals hasattr hash help hex id input int isinstance issubclass iter len license list "
    "locals map max memoryview min next object oct open ord pow print property quit range repr reversed round set "
    "setattr slice sorted staticmethod str sum super tuple type vars zip",
};

// For the C++ lexer, list0 is drawn in style 5 and list1 in style 16, as the C++ additions below
// set them. Here list0 gathers control-flow words, operator words and literals such as nullptr and
// NULL, while list1 gathers type names (including the fixed-width integer typedefs) and
// declaration words such as class, const and virtual.
const LexerKeywords kCppKeywords = {
    "cpp",
    "alignof and and_eq atomic_cancel atomic_commit atomic_noexcept bitand bitor break case catch co_await "
    "co_return co_yield compl const_cast continue default delete do dynamic_cast else false for goto if namespace "
    "new not not_eq nullptr operator or or_eq reflexpr reinterpret_cast return sizeof static_assert static_cast "
    "switch synchronized this throw true try typedef typeid using while xor xor_eq NULL",
    "alignas asm auto bool char char8_t char16_t char32_t class clock_t concept const consteval constexpr "
    "constinit decltype double enum explicit export extern final float friend inline int int8_t int16_t int32_t "
    "int64_t int_fast8_t int_fast16_t int_fast32_t int_fast64_t int_least8_t int_least16_t int_least32_t "
    "int_least64_t intmax_t intptr_t long mutable noexcept override private protected ptrdiff_t public register "
    "requires short signed size_t ssize_t static struct template thread_local time_t typename uint8_t uint16_t "
    "uint32_t uint64_t uint_fast8_t uint_fast16_t uint_fast32_t uint_fast64_t uint_least8_t uint_least16_t "
    "uint_least32_t uint_least64_t uintmax_t uintptr_t union unsigned virtual void volatile wchar_t",
};

// The background of every style except line numbers and indentation guides; with all bits set it
// reads the same in 0xBBGGRR as in any byte order.
constexpr uint32_t kWhite = 0xFFFFFF;

// The style numbers are the Python lexer's; 33 and up are Scintilla's own
// (line numbers, brace highlight, bad brace, indentation guides).
const StyleLook kStyleTable[] = {
    {0, 0x000000, kWhite, false, false},    {11, 0x000000, kWhite, false, false},  // default, identifier
    {1, 0x008000, kWhite, false, false},    {12, 0x008000, kWhite, false, false},  // comments
    {2, 0x0000FF, kWhite, false, false},                                           // number
    {3, 0x808080, kWhite, false, false},    {4, 0x808080, kWhite, false, false},   // strings
    {5, 0xFF0000, kWhite, true, false},                                            // keyword
    {6, 0x0080FF, kWhite, false, false},    {15, 0x0080FF, kWhite, false, true},   // triple string, decorator
    {7, 0x0080FF, kWhite, false, false},    {18, 0x0080FF, kWhite, false, false},  // triple strings
    {19, 0x0080FF, kWhite, false, false},
    {8, 0x000000, kWhite, true, false},                                            // class name
    {9, 0xFF00FF, kWhite, false, false},                                           // function name
    {10, 0x800000, kWhite, false, false},                                          // operator
    {14, 0x880088, kWhite, true, false},                                           // built-in names
    {16, 0x808080, kWhite, false, false},   {17, 0x808080, kWhite, false, false},  // f-strings
    {33, 0x808080, 0xF0F0F0, false, false},                                        // line numbers
    {34, 0x0000FF, kWhite, true, false},                                           // brace highlight
    {35, 0x880088, kWhite, true, false},                                           // bad brace
    {37, 0xCCCCCC, 0xCCCCCC, false, false},                                        // indentation guides
};
// The count follows the table's size, so entries can be added without editing it. Each style
// number appears in the table once. Style 37 gives indentation guides the same foreground and
// background.
const int kStyleTableCount = sizeof kStyleTable / sizeof kStyleTable[0];

// The C++ lexer numbers its styles differently: 5 keywords, 16 the second
// keyword list, 2 and 3 and 15 comments.
const StyleLook kCppStyleAdditions[] = {
    {5, 0xFF0000, kWhite, true, false},   {16, 0x880088, kWhite, true, false}, {2, 0x008000, kWhite, false, false},
    {3, 0x008000, kWhite, false, false},  {15, 0x008000, kWhite, false, false},
};
// Styles 2, 3, 15 and 16 are also in the main table with Python meanings (number, string,
// decorator, f-string). These entries, applied after the table, replace them, so a C++ file shows
// those numbers as comments and as second-list keywords.
const int kCppStyleAdditionsCount = sizeof kCppStyleAdditions / sizeof kCppStyleAdditions[0];
