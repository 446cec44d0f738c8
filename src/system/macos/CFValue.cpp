#include "system/macos/CFValue.h"

#include "support/Overloaded.h"
#include "system/macos/Object.h"

#include <vector>

namespace velmora::macos {
namespace {

Value numberValue(CFNumberRef number) {
    if (CFNumberIsFloatType(number)) {
        double real = 0;
        CFNumberGetValue(number, kCFNumberFloat64Type, &real);
        return real;
    }
    // False for an unsigned number beyond the signed range, which no public type of CFNumber
    // gives exactly: absent rather than another number.
    std::int64_t integer = 0;
    if (!CFNumberGetValue(number, kCFNumberSInt64Type, &integer)) {
        return {};
    }
    return integer;
}

Value dataValue(CFDataRef data) {
    const CFIndex length = CFDataGetLength(data);
    if (length == 0) {
        return QByteArray();
    }
    return QByteArray(reinterpret_cast<const char*>(CFDataGetBytePtr(data)), length);
}

Value arrayValue(CFArrayRef array) {
    const CFIndex count = CFArrayGetCount(array);
    Value::Array elements;
    elements.reserve(static_cast<std::size_t>(count));
    for (CFIndex index = 0; index < count; ++index) {
        elements.push_back(toValue(CFArrayGetValueAtIndex(array, index)));
    }
    return elements;
}

Value dictionaryValue(CFDictionaryRef dictionary) {
    const auto count = static_cast<std::size_t>(CFDictionaryGetCount(dictionary));
    std::vector<const void*> keys(count);
    std::vector<const void*> values(count);
    CFDictionaryGetKeysAndValues(dictionary, keys.data(), values.data());
    Value::Dictionary entries;
    for (std::size_t index = 0; index < count; ++index) {
        if (keys[index] && CFGetTypeID(keys[index]) == CFStringGetTypeID()) {
            entries.emplace(toQString(static_cast<CFStringRef>(keys[index])),
                            toValue(values[index]));
        }
    }
    return entries;
}

template <typename Ref>
CFRef<CFTypeRef> general(CFRef<Ref> ref) {
    return CFRef<CFTypeRef>::adopt(ref.take());
}

CFRef<CFTypeRef> arrayObject(const Value::Array& elements) {
    std::vector<CFRef<CFTypeRef>> objects;
    std::vector<const void*> pointers;
    for (const Value& element : elements) {
        objects.push_back(toPropertyList(element));
        if (!objects.back()) {
            return {};
        }
        pointers.push_back(objects.back().get());
    }
    return general(CFRef<CFArrayRef>::adopt(CFArrayCreate(kCFAllocatorDefault, pointers.data(),
                                                          static_cast<CFIndex>(pointers.size()),
                                                          &kCFTypeArrayCallBacks)));
}

CFRef<CFTypeRef> dictionaryObject(const Value::Dictionary& entries) {
    std::vector<CFRef<CFStringRef>> keyObjects;
    std::vector<CFRef<CFTypeRef>> valueObjects;
    std::vector<const void*> keys;
    std::vector<const void*> values;
    for (const auto& [key, value] : entries) {
        keyObjects.push_back(toCFString(key));
        valueObjects.push_back(toPropertyList(value));
        if (!keyObjects.back() || !valueObjects.back()) {
            return {};
        }
        keys.push_back(keyObjects.back().get());
        values.push_back(valueObjects.back().get());
    }
    return general(CFRef<CFDictionaryRef>::adopt(CFDictionaryCreate(
        kCFAllocatorDefault, keys.data(), values.data(), static_cast<CFIndex>(keys.size()),
        &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks)));
}

} // namespace

Value toValue(CFTypeRef object) {
    if (!object) {
        return {};
    }
    const CFTypeID type = CFGetTypeID(object);
    if (type == CFBooleanGetTypeID()) {
        return CFBooleanGetValue(static_cast<CFBooleanRef>(object)) != 0;
    }
    if (type == CFNumberGetTypeID()) {
        return numberValue(static_cast<CFNumberRef>(object));
    }
    if (type == CFStringGetTypeID()) {
        return toQString(static_cast<CFStringRef>(object));
    }
    if (type == CFDataGetTypeID()) {
        return dataValue(static_cast<CFDataRef>(object));
    }
    if (type == CFDateGetTypeID()) {
        // Both count seconds since the start of 2001 as a double.
        return Value::Date{CFDateGetAbsoluteTime(static_cast<CFDateRef>(object))};
    }
    if (type == CFArrayGetTypeID()) {
        return arrayValue(static_cast<CFArrayRef>(object));
    }
    if (type == CFDictionaryGetTypeID()) {
        return dictionaryValue(static_cast<CFDictionaryRef>(object));
    }
    return {};
}

Value objectValue(id object) {
    static constexpr const char* propertyListClasses[] = {"NSString", "NSNumber", "NSData",
                                                          "NSDate",   "NSArray",  "NSDictionary"};
    for (const char* className : propertyListClasses) {
        if (isKindOfClass(object, className)) {
            return toValue(static_cast<CFTypeRef>(object));
        }
    }
    return {};
}

QString toQString(CFStringRef string) {
    const CFIndex length = CFStringGetLength(string);
    QString text(length, Qt::Uninitialized);
    CFStringGetCharacters(string, CFRange{.location = 0, .length = length},
                          reinterpret_cast<UniChar*>(text.data()));
    return text;
}

CFRef<CFStringRef> toCFString(const QString& string) {
    return CFRef<CFStringRef>::adopt(CFStringCreateWithCharacters(
        kCFAllocatorDefault, reinterpret_cast<const UniChar*>(string.utf16()), string.size()));
}

CFRef<CFArrayRef> toCFArray(const QStringList& strings) {
    Value::Array elements(strings.begin(), strings.end());
    return CFRef<CFArrayRef>::adopt(static_cast<CFArrayRef>(toPropertyList(elements).take()));
}

CFRef<CFTypeRef> toPropertyList(const Value& value) {
    return std::visit(
        Overloaded{
            [](std::monostate) { return CFRef<CFTypeRef>(); },
            [](bool boolean) {
                return CFRef<CFTypeRef>::retain(boolean ? kCFBooleanTrue : kCFBooleanFalse);
            },
            [](std::int64_t integer) {
                return general(CFRef<CFNumberRef>::adopt(
                    CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt64Type, &integer)));
            },
            // A CFNumber made of it as a real or a signed integer would hold another number, and
            // a preference or registry property that changes on its way through is worse than
            // one that is not set: the caller gets no object, as for a value with a hole.
            [](std::uint64_t) { return CFRef<CFTypeRef>(); },
            [](double real) {
                return general(CFRef<CFNumberRef>::adopt(
                    CFNumberCreate(kCFAllocatorDefault, kCFNumberFloat64Type, &real)));
            },
            [](const QString& string) { return general(toCFString(string)); },
            [](const QByteArray& data) {
                return general(CFRef<CFDataRef>::adopt(
                    CFDataCreate(kCFAllocatorDefault,
                                 reinterpret_cast<const UInt8*>(data.constData()), data.size())));
            },
            [](Value::Date date) {
                return general(CFRef<CFDateRef>::adopt(
                    CFDateCreate(kCFAllocatorDefault, date.secondsSinceReference)));
            },
            [](const Value::Array& elements) { return arrayObject(elements); },
            [](const Value::Dictionary& entries) { return dictionaryObject(entries); },
        },
        value.variant());
}

} // namespace velmora::macos
