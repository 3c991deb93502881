#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace camsim {

// Outcome of a parameter access; each library maps it to its own status code.
enum class Access { Ok, UnknownParameter, WrongType, OutOfRange, InvalidEntry, AccessDenied };

// One parameter of a simulated camera: its kind, current value and limits.
class CameraParameter {
  public:
    enum class Kind { Integer, Float, Boolean, String, Enumeration, Command };

    static CameraParameter integer(std::string name, std::int64_t value, std::int64_t minimum,
                                   std::int64_t maximum);
    static CameraParameter floating(std::string name, double value, double minimum, double maximum);
    static CameraParameter boolean(std::string name, bool value);
    static CameraParameter string(std::string name, std::string value, std::size_t maxLength);
    static CameraParameter enumeration(std::string name, std::vector<std::string> entries,
                                       std::string value);
    static CameraParameter command(std::string name);
    // Kind from its text in the boards file ("integer", "float", ...); throws for another text.
    static Kind kindFromText(const std::string& text);

    const std::string& name() const { return name_; }
    Kind kind() const { return kind_; }
    void setWritable(bool writable) { writable_ = writable; }

    Access setInteger(std::int64_t value);
    Access setFloat(double value);
    Access setBoolean(bool value);
    Access setString(const std::string& value);
    Access setEntry(const std::string& entry);
    Access execute();

    Access getInteger(std::int64_t& value) const;
    Access getFloat(double& value) const;
    Access getBoolean(bool& value) const;
    // The string value or the current entry name.
    Access getText(const std::string*& value) const;

    // The value as text: integers in decimal, floats in the shortest form that reads back
    // exactly, booleans "true"/"false", texts as they stand, commands their execution count.
    std::string valueText() const;

  private:
    CameraParameter(std::string name, Kind kind) : name_(std::move(name)), kind_(kind) {}
    Access writable(Kind kind) const;

    std::string name_;
    Kind kind_;
    bool writable_ = true;
    std::int64_t integer_ = 0, integerMin_ = 0, integerMax_ = 0;
    double float_ = 0, floatMin_ = 0, floatMax_ = 0;
    bool boolean_ = false;
    std::string text_;  // string value or current entry
    std::size_t maxLength_ = 0;
    std::vector<std::string> entries_;
    std::uint64_t executions_ = 0;
};

}  // namespace camsim
