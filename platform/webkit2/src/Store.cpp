#include "Store.h"

#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <unordered_set>

namespace standin {
namespace {

struct State {
    std::unordered_set<const Object*> live;
    std::size_t liveByType[static_cast<std::size_t>(Type::Count_)] = {};
    unsigned nextSerial = 1;
    std::vector<std::string> journal;
    bool journaling = true;
    std::set<std::string> nullAnswers;
    std::map<std::string, Field> global;
};

State& state()
{
    static State* s = new State;  // never destroyed: objects may be released during exit
    return *s;
}

[[noreturn]] void fail(const char* function, const char* what)
{
    std::fprintf(stderr, "WebKit2 stand-in: %s: %s\n", function, what);
    std::abort();
}

void dropField(Field& field)
{
    if (field.kind == Field::ObjectRef && field.object)
        release(field.object);
    if (field.kind == Field::Context && field.context)
        JSGlobalContextRelease(field.context);
    field.object = nullptr;
    field.context = nullptr;
}

void keepField(Field& field)
{
    if (field.kind == Field::ObjectRef && field.object)
        retain(field.object);
    if (field.kind == Field::Context && field.context)
        JSGlobalContextRetain(field.context);
}

std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20 || c == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

}  // namespace

const char* typeName(Type type)
{
    static const char* const names[] = {"?",
#define STANDIN_TYPE_NAME(name) "WK" #name,
                                        STANDIN_TYPES(STANDIN_TYPE_NAME)
#undef STANDIN_TYPE_NAME
    };
    static_assert(sizeof names / sizeof *names == static_cast<std::size_t>(Type::Count_), "a name per type");
    auto i = static_cast<std::size_t>(type);
    return i < static_cast<std::size_t>(Type::Count_) ? names[i] : "?";
}

Object* make(Type type)
{
    State& s = state();
    Object* o = new Object;
    o->type = type;
    o->serial = s.nextSerial++;
    s.live.insert(o);
    ++s.liveByType[static_cast<std::size_t>(type)];
    return o;
}

Object* clone(const Object* source)
{
    Object* o = make(source->type);
    o->isMutable = source->isMutable;
    o->text = source->text;
    o->number = source->number;
    o->items = source->items;
    for (Object* item : o->items)
        if (item)
            retain(item);
    o->fields = source->fields;
    for (auto& entry : o->fields)
        keepField(entry.second);
    return o;
}

void retain(Object* o)
{
    ++o->refs;
}

void release(Object* o)
{
    if (--o->refs > 0)
        return;
    State& s = state();
    s.live.erase(o);
    --s.liveByType[static_cast<std::size_t>(o->type)];
    for (Object* item : o->items)
        if (item)
            release(item);
    for (auto& entry : o->fields)
        dropField(entry.second);
    o->mark = 0;
    delete o;
}

bool isAlive(const Object* o, unsigned serial)
{
    return o && state().live.count(o) && (serial == 0 || o->serial == serial);
}

Field link(Object* target)
{
    Field f;
    f.kind = Field::Link;
    f.object = target;
    f.serial = target ? target->serial : 0;
    return f;
}

Object* linked(const Field* f)
{
    if (!f || (f->kind != Field::ObjectRef && f->kind != Field::Link))
        return nullptr;
    if (f->kind == Field::Link && !isAlive(f->object, f->serial))
        return nullptr;
    return f->object;
}

Object* checked(const void* pointer, Type expected, const char* function)
{
    if (!pointer)
        fail(function, "NULL object");
    auto* o = static_cast<Object*>(const_cast<void*>(pointer));
    // The mark is the fast check on every call; under the sanitizers a freed object is reported
    // right here.
    if (o->mark != Object::aliveMark)
        fail(function, "object is not alive");
    if (expected != Type::Count_ && o->type != expected)
        fail(function, "object of another type");
    return o;
}

Object* checkedOrNull(const void* pointer, Type expected, const char* function)
{
    return pointer ? checked(pointer, expected, function) : nullptr;
}

std::map<std::string, Field>& fieldsOf(Object* o)
{
    return o ? o->fields : state().global;
}

const Field* findField(Object* o, const std::string& name)
{
    auto& fields = fieldsOf(o);
    auto it = fields.find(name);
    return it == fields.end() ? nullptr : &it->second;
}

void storeField(Object* o, const std::string& name, Field value)
{
    keepField(value);
    auto& fields = fieldsOf(o);
    auto it = fields.find(name);
    if (it != fields.end()) {
        dropField(it->second);
        it->second = value;
    } else {
        fields.emplace(name, value);
    }
}

bool journaling()
{
    return state().journaling;
}

Call::Call(const char* function) : _function(function) {}

Call::~Call()
{
    if (state().journaling)
        state().journal.push_back(std::string(_function) + "(" + _arguments + ")");
}

void Call::add(const std::string& argument)
{
    if (!_first)
        _arguments += ", ";
    _first = false;
    _arguments += argument;
}

Call& Call::object(const void* value)
{
    if (state().journaling)
        add(describe(value));
    return *this;
}

Call& Call::text(const char* value)
{
    if (state().journaling)
        add(value ? quoted(value) : "NULL");
    return *this;
}

Call& Call::number(long long value)
{
    if (state().journaling)
        add(std::to_string(value));
    return *this;
}

Call& Call::unsignedNumber(unsigned long long value)
{
    if (state().journaling)
        add(std::to_string(value));
    return *this;
}

Call& Call::real(double value)
{
    if (state().journaling) {
        std::ostringstream out;
        out.precision(17);
        out << value;
        add(out.str());
    }
    return *this;
}

Call& Call::boolean(bool value)
{
    if (state().journaling)
        add(value ? "true" : "false");
    return *this;
}

Call& Call::literal(const std::string& value)
{
    if (state().journaling)
        add(value);
    return *this;
}

bool Call::answersNull() const
{
    const auto& answers = state().nullAnswers;
    return !answers.empty() && answers.count(_function);
}

// ---- control ----

WKTypeRef create(Type type)
{
    return make(type);
}

WKStringRef createString(const std::string& text)
{
    Object* o = make(Type::String);
    o->text = text;
    return as<WKStringRef>(o);
}

WKURLRef createURL(const std::string& text)
{
    Object* o = make(Type::URL);
    o->text = text;
    return as<WKURLRef>(o);
}

WKUInt64Ref createUInt64(uint64_t value)
{
    Object* o = make(Type::UInt64);
    o->number = value;
    return as<WKUInt64Ref>(o);
}

WKArrayRef createArray(const std::vector<WKTypeRef>& items)
{
    Object* o = make(Type::Array);
    for (WKTypeRef item : items) {
        Object* i = checkedOrNull(item, Type::Count_, "standin::createArray");
        if (i)
            retain(i);
        o->items.push_back(i);
    }
    return as<WKArrayRef>(o);
}

WKURLRequestRef createRequest(const std::string& url)
{
    Object* o = make(Type::URLRequest);
    setText(o, "URL", url);
    return as<WKURLRequestRef>(o);
}

WKURLResponseRef createResponse(const std::string& url)
{
    Object* o = make(Type::URLResponse);
    setText(o, "URL", url);
    return as<WKURLResponseRef>(o);
}

WKErrorRef createError(const std::string& domain, int code)
{
    Object* o = make(Type::Error);
    setText(o, "Domain", domain);
    setInteger(o, "ErrorCode", code);
    return as<WKErrorRef>(o);
}

static Object* target(WKTypeRef object)
{
    return checkedOrNull(object, Type::Count_, "standin field");
}

void setText(WKTypeRef object, const std::string& field, const std::string& text)
{
    Field f;
    f.kind = Field::Text;
    f.text = text;
    storeField(target(object), field, f);
}

void setInteger(WKTypeRef object, const std::string& field, long long value)
{
    Field f;
    f.kind = Field::Integer;
    f.integer = value;
    storeField(target(object), field, f);
}

void setReal(WKTypeRef object, const std::string& field, double value)
{
    Field f;
    f.kind = Field::Real;
    f.real = value;
    storeField(target(object), field, f);
}

void setBool(WKTypeRef object, const std::string& field, bool value)
{
    Field f;
    f.kind = Field::Bool;
    f.integer = value;
    storeField(target(object), field, f);
}

void setObject(WKTypeRef object, const std::string& field, WKTypeRef value)
{
    if (!value) {
        clearField(object, field);
        return;
    }
    Field f;
    f.kind = Field::ObjectRef;
    f.object = checked(value, Type::Count_, "standin::setObject");
    storeField(target(object), field, f);
}

void setContext(WKTypeRef object, const std::string& field, JSGlobalContextRef context)
{
    if (!context) {
        clearField(object, field);
        return;
    }
    Field f;
    f.kind = Field::Context;
    f.context = context;
    storeField(target(object), field, f);
}

void clearField(WKTypeRef object, const std::string& field)
{
    auto& fields = fieldsOf(target(object));
    auto it = fields.find(field);
    if (it == fields.end())
        return;
    dropField(it->second);
    fields.erase(it);
}

bool hasField(WKTypeRef object, const std::string& field)
{
    return findField(target(object), field) != nullptr;
}

std::string text(WKTypeRef object, const std::string& field)
{
    const Field* f = findField(target(object), field);
    return f ? f->text : std::string();
}

long long integer(WKTypeRef object, const std::string& field)
{
    const Field* f = findField(target(object), field);
    return f ? f->integer : 0;
}

double real(WKTypeRef object, const std::string& field)
{
    const Field* f = findField(target(object), field);
    return f ? f->real : 0;
}

std::string textOf(WKTypeRef stringOrURL)
{
    return checked(stringOrURL, Type::Count_, "standin::textOf")->text;
}

long refCount(WKTypeRef object)
{
    auto* o = static_cast<const Object*>(object);
    return state().live.count(o) ? o->refs : 0;
}

std::size_t liveCount(Type type)
{
    return state().liveByType[static_cast<std::size_t>(type)];
}

std::size_t liveCount()
{
    return state().live.size();
}

std::vector<std::string> journal()
{
    return state().journal;
}

std::vector<std::string> journal(const std::string& prefix)
{
    std::vector<std::string> out;
    for (const auto& entry : state().journal)
        if (entry.compare(0, prefix.size(), prefix) == 0)
            out.push_back(entry);
    return out;
}

void clearJournal()
{
    state().journal.clear();
}

void setJournaling(bool on)
{
    state().journaling = on;
}

std::string describe(WKTypeRef object)
{
    if (!object)
        return "NULL";
    auto* o = static_cast<const Object*>(object);
    if (!state().live.count(o))
        return "<dead>";
    if (o->type == Type::String)
        return "WKString" + quoted(o->text);
    if (o->type == Type::URL)
        return "WKURL" + quoted(o->text);
    return std::string(typeName(o->type)) + "#" + std::to_string(o->serial);
}

void answerNull(const std::string& function, bool on)
{
    if (on)
        state().nullAnswers.insert(function);
    else
        state().nullAnswers.erase(function);
}

void reset()
{
    State& s = state();
    s.journal.clear();
    s.nullAnswers.clear();
    for (auto& entry : s.global)
        dropField(entry.second);
    s.global.clear();
    s.journaling = true;
}

}  // namespace standin
