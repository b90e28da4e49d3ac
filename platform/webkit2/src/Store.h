// The stand-in's object model: reference-counted objects with named fields, a registry of live
// objects, the journal and the NULL-answer switch. The WebKit2 functions are thin rows over the
// shapes in Shapes.h, which use what is declared here.
#pragma once

#include "StandinControl.h"

#include <JavaScriptCore/JavaScript.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace standin {

struct Object;

// One stored value. An object or context value holds a reference of its own; a link names an
// object without owning it (a frame's page, a child's parent) and reads NULL once that is gone.
struct Field {
    enum Kind { Text, Integer, Real, Bool, ObjectRef, Context, Link } kind = Text;
    std::string text;
    long long integer = 0;
    double real = 0;
    Object* object = nullptr;
    JSGlobalContextRef context = nullptr;
    unsigned serial = 0;  // Link: the serial of object, so a reused address is no match
};

// What an object keeps beyond its fields (engine state of bundle objects); destroyed with it.
struct Extension {
    virtual ~Extension() = default;
};

struct Object {
    static constexpr uint32_t aliveMark = 0x57b0a11e;
    uint32_t mark = aliveMark;  // cleared when freed
    Type type;
    long refs = 1;
    unsigned serial = 0;
    bool isMutable = false;
    std::string text;  // String, URL
    uint64_t number = 0;  // UInt64
    std::vector<Object*> items;  // Array: one reference each (may be NULL)
    std::map<std::string, Field> fields;
    std::unique_ptr<Extension> extension;
};

Object* make(Type type);
// A new object with the fields of source (object and context fields retained again).
Object* clone(const Object* source);
void retain(Object* object);
void release(Object* object);
// Whether object is alive (and, for serial non-zero, is still the object of that serial).
bool isAlive(const Object* object, unsigned serial = 0);
// A link field to target (NULL target: a link to nothing).
Field link(Object* target);
// The object a link or object field names, NULL when it names none or is gone.
Object* linked(const Field* field);
// The object behind a WebKit2 pointer; aborts on NULL, on a dead object or on a type other than
// expected (Type::Count_ accepts any type), as the real platform would crash there.
Object* checked(const void* pointer, Type expected, const char* function);
// NULL stays NULL; otherwise as checked.
Object* checkedOrNull(const void* pointer, Type expected, const char* function);

// The fields of an object, or of the global store for NULL.
std::map<std::string, Field>& fieldsOf(Object* object);
const Field* findField(Object* object, const std::string& name);
void storeField(Object* object, const std::string& name, Field value);

// Between the model's objects and the opaque WebKit2 pointers.
template <typename R, typename P> R as(P p)
{
    return reinterpret_cast<R>(const_cast<void*>(static_cast<const void*>(p)));
}

// One journal entry, written when the call object is destroyed.
class Call {
public:
    explicit Call(const char* function);
    ~Call();
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;
    Call& object(const void* value);
    Call& text(const char* value);
    Call& number(long long value);
    Call& unsignedNumber(unsigned long long value);
    Call& real(double value);
    Call& boolean(bool value);
    // An argument written as given.
    Call& literal(const std::string& value);
    // Whether the test asked this function to answer NULL.
    bool answersNull() const;

private:
    void add(const std::string& argument);
    const char* _function;
    std::string _arguments;
    bool _first = true;
};

bool journaling();

}  // namespace standin
