// The component registry: filing by exact class, entries that gather a
// class and its descendants, handlers told apart by their code, scrolling
// order, components added or freed later.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DBClient.h"
#include "Ora.h"
#include "StdCtrls.h"
#include "uScrollComponents.h"

namespace {

// Records the components its handlers see, tagged by handler.
struct TRecorder {
  // Not owned. Two recorders with different logs show which object a handler was called on.
  std::vector<std::string>* Log;
  void First(TComponent* C) { Log->push_back("first:" + C->Name()); }
  void Second(TComponent* C) { Log->push_back("second:" + C->Name()); }
};

// Supplies a window to register, a recorder and two handlers that differ only in the method they
// call. The lists are locals of the tests, so they are gone before Window frees its components.
class ScrollComponents : public ::testing::Test {
 protected:
  // Creates a named component owned by Window unless another owner is given; the owner frees it.
  template <class T>
  T* Add(const std::string& name, TComponent* owner = nullptr) {
    T* c = new T(owner ? owner : &Window);
    c->SetName(name);
    return c;
  }

  TComponent Window{nullptr};
  std::vector<std::string> Log;
  TRecorder Recorder{&Log};
  TOnComponentsScrollEvent First{&Recorder, &TRecorder::First};
  TOnComponentsScrollEvent Second{&Recorder, &TRecorder::Second};
};

// The entry for TDataSet takes in both the query and the client data set, in the order they were
// created, and leaves the label out. IndexOfClass, in contrast, looks for the exact class of an
// entry, so asking for TOraQuery finds nothing.
TEST_F(ScrollComponents, AnEntryGathersItsClassAndItsDescendants) {
  Add<TOraQuery>("oqClients");
  Add<TClientDataSet>("cdsReport");
  Add<TLabel>("lblCount");
  TScrollComponentList list(&Window);
  TScrollComponent* dataSets = list.AddEvent(TDataSet::StaticClass(), First);
  list.Scroll();
  EXPECT_EQ(Log, (std::vector<std::string>{"first:oqClients", "first:cdsReport"}));
  EXPECT_EQ(dataSets->GetCount(), 2);
  EXPECT_EQ(list.IndexOfClass(TDataSet::StaticClass()), 0);
  EXPECT_EQ(list.IndexOfClass(TOraQuery::StaticClass()), -1);
}

TEST_F(ScrollComponents, OneEntryPerClass) {
  TScrollComponentList list(&Window);
  // The constructor files the entry in the list by itself, which is why the pointer is not kept.
  new TScrollComponent(&list, TOraQuery::StaticClass());
  try {
    new TScrollComponent(&list, TOraQuery::StaticClass());
    FAIL() << "no assertion";
  } catch (const EAssertionFailed& e) {
    EXPECT_EQ(e.Message().rfind("TScrollComponent.Create: components of Class \"TOraQuery\" Is already added", 0), 0u)
        << e.Message();
  }
  // The failed constructor must not leave a second entry behind.
  EXPECT_EQ(list.Count(), 1);
  EXPECT_THROW(TScrollComponent(nullptr, TOraQuery::StaticClass()), EAssertionFailed);
}

TEST_F(ScrollComponents, AComponentOfAnotherClassIsRefused) {
  TScrollComponentList list(&Window);
  TScrollComponent* queries = list.AddEvent(TOraQuery::StaticClass(), First);
  auto* label = Add<TLabel>("lblCount");
  try {
    queries->AddComponent(label);
    FAIL() << "no assertion";
  } catch (const EAssertionFailed& e) {
    EXPECT_EQ(e.Message().rfind("TScrollComponent.AddComponent: \"TLabel\" class is not inherited \"TOraQuery\" class", 0), 0u)
        << e.Message();
  }
}

// A list indexes the window's components when it is built. A component added later is seen neither
// by the index nor by existing entries until RefreshComponents, which also must not file the old
// ones twice.
TEST_F(ScrollComponents, LaterComponentsWaitForRefreshComponents) {
  Add<TOraQuery>("oqFirst");
  TScrollComponentList list(&Window);
  list.AddEvent(TOraQuery::StaticClass(), First);
  Add<TOraQuery>("oqLater");
  list.Scroll();
  EXPECT_EQ(Log, (std::vector<std::string>{"first:oqFirst"}));
  Log.clear();
  list.RefreshComponents();
  list.Scroll();
  EXPECT_EQ(Log, (std::vector<std::string>{"first:oqFirst", "first:oqLater"}));
}

// The order follows the creation of entries, not of components: the label's entry was added first,
// so it runs before the query although the query is older. Within an entry the handlers run in the
// order they were added.
TEST_F(ScrollComponents, ScrollRunsEntriesInCreationOrderBetweenTheEvents) {
  Add<TOraQuery>("oqClients");
  Add<TLabel>("lblCount");
  TScrollComponentList list(&Window);
  list.OnBeforeScroll = [&](TScrollComponentList*) { Log.push_back("before"); };
  list.OnAfterScroll = [&](TScrollComponentList*) { Log.push_back("after"); };
  list.AddEvent(TLabel::StaticClass(), First);
  list.AddEvent(TLabel::StaticClass(), Second);
  list.AddEvent(TOraQuery::StaticClass(), Second);
  list.Scroll();
  EXPECT_EQ(Log, (std::vector<std::string>{"before", "first:lblCount", "second:lblCount", "second:oqClients", "after"}));
}

TEST_F(ScrollComponents, HandlersAreToldApartByTheirCode) {
  Add<TOraQuery>("oqClients");
  std::vector<std::string> otherLog;
  TRecorder other{&otherLog};
  TScrollComponentList list(&Window);
  TScrollComponent* entry = list.AddEvent(TOraQuery::StaticClass(), First);
  // The same method on another object counts as the same handler, so this call adds nothing and
  // otherLog stays empty.
  list.AddEvent(TOraQuery::StaticClass(), TOnComponentsScrollEvent(&other, &TRecorder::First));
  EXPECT_EQ(entry->IndexOfEvent(TOnComponentsScrollEvent(&other, &TRecorder::First)), 0);
  EXPECT_EQ(entry->IndexOfEvent(Second), -1);
  entry->AddEvent(TOnComponentsScrollEvent());  // unset: kept, but never called
  list.Scroll();
  EXPECT_EQ(Log, (std::vector<std::string>{"first:oqClients"}));
  EXPECT_TRUE(otherLog.empty());

  // Deleting follows the same rule: naming the method through the other object removes the handler
  // that was bound to Recorder.
  list.DelEvent(TOraQuery::StaticClass(), TOnComponentsScrollEvent(&other, &TRecorder::First));
  EXPECT_EQ(entry->IndexOfEvent(First), -1);
  Log.clear();
  // Runs the given handler over the entry's components although it is not registered there.
  entry->ScrollByEvent(Second);
  EXPECT_EQ(Log, (std::vector<std::string>{"second:oqClients"}));
}

TEST_F(ScrollComponents, AFreedComponentLeavesEveryEntryAndTheIndex) {
  auto* query = Add<TOraQuery>("oqClients");
  Add<TOraQuery>("oqGroups");
  TScrollComponentList list(&Window);
  TScrollComponent* queries = list.AddEvent(TOraQuery::StaticClass(), First);
  TScrollComponent* dataSets = list.AddEvent(TDataSet::StaticClass(), Second);
  // One query sits in two entries, under its own class and under TDataSet, and must disappear from
  // both, or the next scroll would use a dead pointer.
  delete query;
  EXPECT_EQ(queries->GetCount(), 1);
  EXPECT_EQ(dataSets->GetCount(), 1);
  Add<TOraQuery>("oqNew");
  list.RefreshComponents();
  // A new entry fills itself from the index, so this one also shows that the freed query has left
  // the index and that the refresh brought oqNew in.
  auto* components = new TScrollComponent(&list, TCustomOraQuery::StaticClass());
  ASSERT_EQ(components->GetCount(), 2);
  EXPECT_EQ(components->GetComponent(0)->Name(), "oqGroups");
  EXPECT_EQ(components->GetComponent(1)->Name(), "oqNew");
}

TEST_F(ScrollComponents, DeletingAComponentGivesUpItsChild) {
  auto* query = Add<TOraQuery>("oqClients");
  TScrollComponentList list(&Window);
  TScrollComponent* entry = list.AddEvent(TOraQuery::StaticClass(), First);
  EXPECT_EQ(query->ComponentCount(), 1);  // the child that watches it
  // Taking a component out must also remove the watching child, otherwise each add and delete
  // would leave one more child on the query.
  entry->DelComponent(query);
  EXPECT_EQ(query->ComponentCount(), 0);
  EXPECT_EQ(entry->GetCount(), 0);
  entry->AddComponent(query);
  // Adding the same component again is ignored, so it would not be scrolled twice.
  entry->AddComponent(query);
  EXPECT_EQ(entry->GetCount(), 1);
}

TEST_F(ScrollComponents, OtherOwnersJoinTheIndex) {
  auto* frame = Add<TComponent>("Frame1");
  Add<TOraQuery>("oqInFrame", frame);
  Add<TOraQuery>("oqOwn");
  TScrollComponentList list(&Window);
  TScrollComponent* queries = list.AddEvent(TOraQuery::StaticClass(), First);
  // A query inside the frame belongs to the frame, not to the window, so it is not counted until
  // the frame is added as an owner.
  EXPECT_EQ(queries->GetCount(), 1);
  list.AddOwner(frame);
  // Repeating the owner has no effect. Unlike a later component, a new owner's components reach
  // existing entries at once, without RefreshComponents.
  list.AddOwner(frame);
  EXPECT_EQ(queries->GetCount(), 2);
  // The frame takes its query with it. The refresh that follows would walk a freed owner if the
  // list still held the frame.
  delete frame;  // leaves the owners
  list.RefreshComponents();
  EXPECT_EQ(queries->GetCount(), 1);
}

}  // namespace
