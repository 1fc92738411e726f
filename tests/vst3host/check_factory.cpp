// The module as a host sees it before making an instance: exported symbols,
// factory information and the three forms of class information.
#include "checks.h"

#include "check_report.h"
#include "elf_exports.h"
#include "expected_identity.h"
#include "raw_module.h"
#include "vst3_text.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <cstdio>
#include <cstring>

namespace vst3host {

using namespace Steinberg;

namespace {

// Compares the 16 bytes exactly as stored in the TUID, with no reordering of words, so a class ID
// built with the wrong word order fails here.
bool SameBytes(const TUID cid, const std::array<uint8_t, 16>& expected)
{
  return std::memcmp(cid, expected.data(), 16) == 0;
}

// Reads the library's exported symbols into a sorted set, notes them all and then demands an exact
// match, so an extra export fails just as a missing one does; if the symbols cannot be read, only
// the failed expectation is recorded.
void CheckExports(CheckReport& report, const std::string& libraryPath)
{
  std::set<std::string> symbols;
  std::string error;
  if (!report.Expect(ReadExportedSymbols(libraryPath, symbols, error), "read exported symbols: " + error))
    return;
  const std::set<std::string> expected{"GetPluginFactory", "ModuleEntry", "ModuleExit"};
  std::string list;
  for (const std::string& name : symbols)
    list += name + " ";
  report.Note("exported: " + list);
  report.Expect(symbols == expected, "the module exports exactly GetPluginFactory, ModuleEntry and ModuleExit");
}

// Returns early when getFactoryInfo fails, because the fields of info would then be unset and
// comparing them would only add misleading failures.
void CheckFactoryInfo(CheckReport& report, IPluginFactory& factory)
{
  PFactoryInfo info;
  if (!report.Expect(factory.getFactoryInfo(&info) == kResultOk, "getFactoryInfo"))
    return;
  report.ExpectEq(std::string(info.vendor), std::string(mokan::kManufacturerName), "factory vendor");
  report.ExpectEq(std::string(info.url), std::string(kExpectedURL), "factory web address");
  report.ExpectEq(std::string(info.email), std::string(kExpectedEmail), "factory e-mail address");
  report.ExpectEq(info.flags, kExpectedFactoryFlags, "factory flags");
}

void CheckClassInfo(CheckReport& report, IPluginFactory& factory)
{
  // Recorded but not fatal: a wrong count still lets the class at index 0 be checked.
  report.ExpectEq(factory.countClasses(), 1, "number of classes");
  PClassInfo info;
  if (!report.Expect(factory.getClassInfo(0, &info) == kResultOk, "getClassInfo"))
    return;
  report.Expect(SameBytes(info.cid, ExpectedClassID()), "class ID from the four words, big-endian words");
  report.ExpectEq(info.cardinality, kExpectedCardinality, "cardinality");
  report.ExpectEq(std::string(info.category), std::string(kExpectedCategory), "category");
  report.ExpectEq(std::string(info.name), std::string(mokan::kPluginName), "class name");
  // info is reused here only as a target; its contents after this call are not read, so the second
  // call must merely fail.
  report.Expect(factory.getClassInfo(1, &info) != kResultOk, "no second class");
}

// queryInterface adds a reference on success, so factory2 is released whether or not getClassInfo2
// succeeded; when the interface is missing nothing was acquired and the function returns before
// the release.
void CheckClassInfo2(CheckReport& report, IPluginFactory& factory)
{
  IPluginFactory2* factory2 = nullptr;
  if (!report.Expect(factory.queryInterface(IPluginFactory2::iid, reinterpret_cast<void**>(&factory2)) == kResultOk,
                     "the factory is an IPluginFactory2"))
    return;
  PClassInfo2 info;
  if (report.Expect(factory2->getClassInfo2(0, &info) == kResultOk, "getClassInfo2"))
  {
    report.Expect(SameBytes(info.cid, ExpectedClassID()), "class ID (class info 2)");
    report.ExpectEq(info.cardinality, kExpectedCardinality, "cardinality (class info 2)");
    report.ExpectEq(std::string(info.category), std::string(kExpectedCategory), "category (class info 2)");
    report.ExpectEq(std::string(info.name), std::string(mokan::kPluginName), "name (class info 2)");
    report.ExpectEq(static_cast<int>(info.classFlags), kExpectedClassFlags, "class flags");
    report.ExpectEq(std::string(info.subCategories), std::string(kExpectedSubCategories), "sub-categories");
    // An empty class vendor is expected, which leaves the vendor given by getFactoryInfo in force.
    report.ExpectEq(std::string(info.vendor), std::string(), "class vendor (the factory's applies)");
    report.ExpectEq(std::string(info.version), std::string(mokan::kVersionString), "class version");
    report.ExpectEq(std::string(info.sdkVersion), std::string(kExpectedSDKVersion), "SDK version");
  }
  factory2->release();
}

// The Unicode fields are UTF-16 and are turned into UTF-8 by ToUTF8, each bounded by its field's
// size, before being compared with the same values the ASCII forms must carry.
void CheckClassInfoUnicode(CheckReport& report, IPluginFactory& factory)
{
  IPluginFactory3* factory3 = nullptr;
  if (!report.Expect(factory.queryInterface(IPluginFactory3::iid, reinterpret_cast<void**>(&factory3)) == kResultOk,
                     "the factory is an IPluginFactory3"))
    return;
  PClassInfoW info;
  if (report.Expect(factory3->getClassInfoUnicode(0, &info) == kResultOk, "getClassInfoUnicode"))
  {
    report.Expect(SameBytes(info.cid, ExpectedClassID()), "class ID (Unicode class info)");
    report.ExpectEq(info.cardinality, kExpectedCardinality, "cardinality (Unicode class info)");
    report.ExpectEq(std::string(info.category), std::string(kExpectedCategory), "category (Unicode class info)");
    report.ExpectEq(ToUTF8(info.name, PClassInfo::kNameSize), std::string(mokan::kPluginName), "name (Unicode)");
    report.ExpectEq(static_cast<int>(info.classFlags), kExpectedClassFlags, "class flags (Unicode)");
    report.ExpectEq(std::string(info.subCategories), std::string(kExpectedSubCategories), "sub-categories (Unicode)");
    report.ExpectEq(ToUTF8(info.vendor, PClassInfoW::kVendorSize), std::string(), "vendor (Unicode)");
    report.ExpectEq(ToUTF8(info.version, PClassInfoW::kVersionSize), std::string(mokan::kVersionString),
                    "version (Unicode)");
    report.ExpectEq(ToUTF8(info.sdkVersion, PClassInfoW::kVersionSize), std::string(kExpectedSDKVersion),
                    "SDK version (Unicode)");
  }
  factory3->release();
}

void CheckInstanceInterfaces(CheckReport& report, IPluginFactory& factory)
{
  const auto cid = ExpectedClassID();
  // Builds an ID that differs from the real one only in its last byte (for example 0x3C becomes
  // 0xC3), so a factory that compares fewer than 16 bytes would wrongly accept it.
  TUID wrong;
  std::memcpy(wrong, cid.data(), 16);
  wrong[15] ^= 0xFF;
  void* object = nullptr;
  // Besides the refusal, object must stay null, so a host cannot mistake a failed call for a
  // created instance.
  report.Expect(factory.createInstance(wrong, Vst::IComponent::iid, &object) != kResultOk && object == nullptr,
                "createInstance refuses another class ID");

  Vst::IComponent* component = nullptr;
  // createInstance takes the class ID as a char pointer, hence the cast of the expected bytes.
  if (!report.Expect(factory.createInstance(reinterpret_cast<const char*>(cid.data()), Vst::IComponent::iid,
                                            reinterpret_cast<void**>(&component)) == kResultOk &&
                         component != nullptr,
                     "createInstance gives an IComponent"))
    return;
  // One object is component, processor, controller and MIDI mapping.
  const FUID* interfaces[] = {&Vst::IAudioProcessor::iid, &Vst::IEditController::iid, &Vst::IMidiMapping::iid};
  const char* names[] = {"IAudioProcessor", "IEditController", "IMidiMapping"};
  // Each interface found adds a reference that is released at once; on failure other stays null
  // and nothing is released.
  for (int i = 0; i < 3; ++i)
  {
    FUnknown* other = nullptr;
    report.Expect(component->queryInterface(*interfaces[i], reinterpret_cast<void**>(&other)) == kResultOk,
                  std::string("the component is an ") + names[i]);
    if (other != nullptr)
      other->release();
  }
  // A failure here is expected, since the controller is the same object as the component rather
  // than a second class.
  TUID controllerId{};
  report.Expect(component->getControllerClassId(controllerId) != kResultOk,
                "no separate controller class (single component)");
  component->release();
}

} // namespace

// Opens the module directly, without JUCE, and runs every check against the same factory;
// ModuleExit is called last, after all instances and interfaces obtained above have been released.
int RunFactoryCheck(const std::string& bundlePath)
{
  CheckReport report("factory");
  std::string error;
  auto module = RawModule::Open(bundlePath, error);
  // Without a module there is nothing to check, so the failure is printed directly with the
  // load-failure exit code instead of going through the report.
  if (!module)
  {
    std::printf("FAILED  factory: cannot open %s: %s\n", bundlePath.c_str(), error.c_str());
    return kExitLoadFailed;
  }
  CheckExports(report, module->LibraryPath());
  CheckFactoryInfo(report, *module->Factory());
  CheckClassInfo(report, *module->Factory());
  CheckClassInfo2(report, *module->Factory());
  CheckClassInfoUnicode(report, *module->Factory());
  CheckInstanceInterfaces(report, *module->Factory());
  report.Expect(module->Exit(), "ModuleExit returns true");
  return report.Finish();
}

} // namespace vst3host
