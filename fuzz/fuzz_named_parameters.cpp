// replaceNamedParameters on any statement text, against a plain reading of SQL one
// character at a time: in code (outside string literals, quoted identifiers and
// comments) each ":NAME" becomes one "?" and its upper-cased name is listed; every
// other character, literals and comments whole, is kept in place.

#include "Invariant.h"

#include "ibx/NamedParameters.h"

#include <cstddef>
#include <cstdint>

namespace {

// Letters and digits count in any script, and a digit may come first, so ":1" is a parameter too.
// The test sees one UTF-16 unit, so a surrogate ends a name.
bool isNameCharacter(QChar character)
{
    return character.isLetterOrNumber() || character == u'_' || character == u'$';
}

enum class Context { Code, Literal, QuotedName, LineComment, BlockComment };

// A single pass in which each turn looks at one character, may switch context, then copies
// `length` characters as they stand. "a=:b" gives "a=?" with the name "B".
ibx::TPositionalStatement expectedFor(const QString& statement)
{
    ibx::TPositionalStatement expected;
    // Past the end this yields a null character, which matches no delimiter and is no name
    // character, so look-ahead and the name scan both stop there.
    const auto at = [&](qsizetype index) { return index < statement.size() ? statement[index] : QChar(); };
    Context context = Context::Code;
    qsizetype index = 0;
    while (index < statement.size()) {
        const QChar character = statement[index];
        qsizetype length = 1;
        switch (context) {
        case Context::Code:
            if (character == u'\'') {
                context = Context::Literal;
            } else if (character == u'"') {
                context = Context::QuotedName;
            } else if (character == u'-' && at(index + 1) == u'-') {
                context = Context::LineComment;
                length = 2;
            } else if (character == u'/' && at(index + 1) == u'*') {
                context = Context::BlockComment;
                length = 2;
            } else if (character == u':' && isNameCharacter(at(index + 1))) {
                // `length` already counts the colon: for ":ab," the scan stops at 3 and the name
                // is the 2 characters after it.
                while (isNameCharacter(at(index + length)))
                    ++length;
                expected.parameterNames << statement.sliced(index + 1, length - 1).toUpper();
                expected.text += u'?';
                index += length;
                // Goes on with the while loop, past the copy below, which would otherwise add the
                // parameter's text after its question mark.
                continue;
            }
            break;
        case Context::Literal:
            // A doubled quote needs no case of its own: in 'it''s' the first closes the literal
            // and the second reopens it at once.
            if (character == u'\'')
                context = Context::Code;
            break;
        case Context::QuotedName:
            if (character == u'"')
                context = Context::Code;
            break;
        case Context::LineComment:
            if (character == u'\n')
                context = Context::Code;
            break;
        case Context::BlockComment:
            if (character == u'*' && at(index + 1) == u'/') {
                context = Context::Code;
                length = 2;
            }
            break;
        }
        expected.text += QStringView(statement).sliced(index, length);
        index += length;
    }
    return expected;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString statement = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const ibx::TPositionalStatement actual = ibx::replaceNamedParameters(statement);

    // Question marks already in the statement are kept, so only the difference counts: "? :a" goes
    // from one to two, for one name.
    require(actual.text.count(u'?') - statement.count(u'?') == actual.parameterNames.size(),
            "one question mark added per listed name");
    for (const QString& name : actual.parameterNames)
        require(!name.isEmpty(), "no empty name");
    const ibx::TPositionalStatement expected = expectedFor(statement);
    require(actual.parameterNames == expected.parameterNames, "the names of the parameters in code, in order");
    require(actual.text == expected.text, "only parameters in code replaced, all else kept");
    return 0;
}
