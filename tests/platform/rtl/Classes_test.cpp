// The object model: class references, components and their ownership,
// collections, method pointers, exceptions and assertions.
#include <gtest/gtest.h>

#include "Classes.h"

namespace {

// --- class references ----------------------------------------------------------------

class TAnimal : public TObject {
  // The macro takes the class and its direct parent. ClassName, StaticClass and the Parent link
  // checked below follow from it, so a wrong parent here would break InheritsFrom and Is.
  ZK_CLASS(TAnimal, TObject)
};
class TDog : public TAnimal {
  ZK_CLASS(TDog, TAnimal)
};

TEST(ClassReferences, NamesAndAncestry) {
  TDog dog;
  // Asking through a base reference shows that the answers come from the object's real class.
  const TObject& obj = dog;
  EXPECT_EQ(obj.ClassName(), "TDog");
  EXPECT_EQ(obj.ClassType(), TDog::StaticClass());
  EXPECT_TRUE(obj.InheritsFrom(TAnimal::StaticClass()));
  EXPECT_TRUE(obj.Is<TObject>());
  EXPECT_FALSE(TAnimal().Is<TDog>());
  EXPECT_EQ(TDog::StaticClass()->Parent, TAnimal::StaticClass());
  // A null class descends from nothing, so the answer is false and not a crash.
  EXPECT_FALSE(ClassInheritsFrom(nullptr, TObject::StaticClass()));
}

TEST(Exceptions, ClassesAndMessages) {
  try {
    // Caught by reference to the base, so the object is not sliced and still reports its own
    // class.
    throw EFileNotFound("gone");
  } catch (const Exception& e) {
    EXPECT_EQ(e.ClassName(), "EFileNotFound");
    EXPECT_TRUE(e.InheritsFrom(EInOutError::StaticClass()));
    EXPECT_STREQ(e.what(), "gone");
  }
  EConvertError e("a");
  e.SetMessage("b");
  EXPECT_EQ(e.Message(), "b");
  // Abort raises an exception that can be caught; it does not end the process like the C function
  // abort.
  EXPECT_THROW(Abort(), EAbort);
}

TEST(Assertions, RaiseWithTextAndPlaceNeverAbort) {
  Assert(true, "never");
  try {
    Assert(false, "Bad state");
    // FAIL records the failure and returns from the test, so reaching it means Assert did not
    // raise.
    FAIL();
  } catch (const EAssertionFailed& e) {
    // Searching backwards from position 0 can match only at the start, so this is a "starts with"
    // check. The text is followed by the place in brackets.
    EXPECT_EQ(e.Message().rfind("Bad state (", 0), 0u);
    EXPECT_NE(e.Message().find("Classes_test.cpp, line "), std::string::npos);
  }
}

// --- components ----------------------------------------------------------------------

// Counts destructions and remembers the removals it is told about.
class TProbe : public TComponent {
  ZK_CLASS(TProbe, TComponent)

 public:
  // The counter is optional and belongs to the test; when given, it must outlive the probe.
  TProbe(TComponent* owner, int* destroyed = nullptr) : TComponent(owner), FDestroyed(destroyed) {}
  ~TProbe() override {
    if (FDestroyed) ++*FDestroyed;
  }
  // Reads the name of the component that is going away, so a removal must be announced while that
  // name still exists.
  void Notification(TComponent* component, TOperation operation) override {
    TComponent::Notification(component, operation);
    if (operation == TOperation::opRemove) {
      Removed.push_back(component->Name());
      if (component == Watched) Watched = nullptr;
    }
  }
  std::vector<std::string> Removed;  // names of the components reported gone
  // Stands for a pointer to another component that has to be cleared when its target dies.
  TComponent* Watched = nullptr;

 private:
  int* FDestroyed;
};

TEST(Components, OwnerFreesItsComponentsInReverseOrder) {
  int destroyed = 0;
  auto* owner = new TComponent(nullptr);
  auto* a = new TProbe(owner, &destroyed);
  auto* b = new TProbe(owner, &destroyed);
  new TProbe(a, &destroyed);  // a grandchild
  EXPECT_EQ(owner->ComponentCount(), 2);
  EXPECT_EQ(owner->Components(0), a);
  EXPECT_EQ(owner->Components(1), b);
  EXPECT_EQ(b->ComponentIndex(), 1);
  EXPECT_EQ(a->Owner(), owner);
  delete owner;
  // Two probes owned directly plus the grandchild, which goes when its own owner a is destroyed.
  EXPECT_EQ(destroyed, 3);
}

TEST(Components, ComponentFreedAloneLeavesItsOwner) {
  TComponent owner(nullptr);
  auto* a = new TProbe(&owner);
  auto* b = new TProbe(&owner);
  auto* c = new TProbe(&owner);
  // The name is what identifies b in the list of removals that a keeps.
  b->SetName("b");
  delete b;
  ASSERT_EQ(owner.ComponentCount(), 2);
  EXPECT_EQ(owner.Components(1), c);
  // The index closes up after a removal: c was at 2 and is now at 1.
  EXPECT_EQ(c->ComponentIndex(), 1);
  // Siblings hear of the removal through the owner.
  EXPECT_EQ(a->Removed, std::vector<std::string>{"b"});
  EXPECT_THROW(owner.Components(2), EListError);
}

TEST(Components, NamesAreUniqueAmongSiblingsIgnoringCase) {
  TComponent owner(nullptr);
  auto* a = new TComponent(&owner);
  auto* b = new TComponent(&owner);
  a->SetName("edtDate");
  EXPECT_EQ(owner.FindComponent("EDTDATE"), a);
  try {
    b->SetName("EdtDate");
    FAIL();
  } catch (const EComponentError& e) {
    // The message quotes the name as it was asked for, not as the sibling spells it.
    EXPECT_EQ(e.Message(), "A component named EdtDate already exists");
  }
  a->SetName("EDTDATE");  // its own name in another case is fine
  b->SetName("edtDate2");
  EXPECT_EQ(owner.FindComponent("edtdate2"), b);
  EXPECT_EQ(owner.FindComponent(""), nullptr);
  // Unowned components may share names.
  TComponent x(nullptr), y(nullptr);
  x.SetName("Same");
  y.SetName("Same");
}

TEST(Components, ChangeOwnerMovesTheComponent) {
  TComponent first(nullptr), second(nullptr);
  auto* c = new TComponent(&first);
  c->SetName("Item");
  c->ChangeOwner(&second);
  EXPECT_EQ(first.ComponentCount(), 0);
  EXPECT_EQ(second.FindComponent("item"), c);
  EXPECT_EQ(c->Owner(), &second);

  // A namesake in the new owner is refused and nothing moves.
  auto* other = new TComponent(&first);
  other->SetName("ITEM");
  // The name is checked before anything moves, so a refusal leaves both owners as they were.
  EXPECT_THROW(other->ChangeOwner(&second), EComponentError);
  EXPECT_EQ(other->Owner(), &first);
  EXPECT_EQ(second.ComponentCount(), 1);

  // Without an owner no one else frees the component, hence the delete below.
  other->ChangeOwner(nullptr);
  EXPECT_EQ(first.ComponentCount(), 0);
  delete other;  // nobody owns it any more
}

TEST(Components, FreeNotificationTellsTheWatcherOfTheEnd) {
  TComponent form(nullptr);
  auto* watcher = new TProbe(&form);
  auto* source = new TComponent(nullptr);  // not owned by the watcher's owner
  source->SetName("source");
  watcher->Watched = source;
  // The two share no owner, so this registration is what brings the news of the removal to the
  // watcher.
  watcher->FreeNotification(source);
  delete source;
  EXPECT_EQ(watcher->Watched, nullptr);
  // Exactly one entry: the removal is reported once.
  EXPECT_EQ(watcher->Removed, std::vector<std::string>{"source"});
}

TEST(Components, RemovedFreeNotificationIsNotCalled) {
  TProbe watcher(nullptr);
  auto* source = new TComponent(nullptr);
  watcher.FreeNotification(source);
  watcher.RemoveFreeNotification(source);
  delete source;
  EXPECT_TRUE(watcher.Removed.empty());
}

// There is nothing to compare here. The watcher's destructor has to take itself off the list
// source keeps; otherwise source, destroyed at the end of the scope, would call into freed memory.
TEST(Components, WatcherFreedFirstIsForgotten) {
  TComponent source(nullptr);
  auto* watcher = new TProbe(nullptr);
  watcher->FreeNotification(&source);
  delete watcher;  // must not be told anything when source goes later (ASan checks)
}

// --- collections ---------------------------------------------------------------------

class TItem : public TCollectionItem {
  ZK_CLASS(TItem, TCollectionItem)

 public:
  TItem(TCollection* c, int* destroyed) : TCollectionItem(c), FDestroyed(destroyed) {}
  // Unlike in TProbe the counter is required: it is dereferenced without a check.
  ~TItem() override { ++*FDestroyed; }

 private:
  int* FDestroyed;
};

TEST(Collections, OwnsItsItems) {
  int destroyed = 0;
  {
    // The inner scope ends the collection before the final count: one item went by Delete, one by
    // its own delete, and the last goes with the collection.
    TCollection c;
    auto* a = new TItem(&c, &destroyed);
    auto* b = new TItem(&c, &destroyed);
    new TItem(&c, &destroyed);
    EXPECT_EQ(c.Count(), 3);
    EXPECT_EQ(b->Index(), 1);
    EXPECT_EQ(a->Collection(), &c);
    c.Delete(0);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(b->Index(), 0);
    delete b;  // leaves the collection
    EXPECT_EQ(c.Count(), 1);
    EXPECT_THROW(c.Items(1), EListError);
  }
  EXPECT_EQ(destroyed, 3);
}

TEST(Collections, ItemMovesBetweenCollections) {
  int destroyed = 0;
  // Declared after the counter, so the collections and any items left in them are destroyed while
  // it still exists.
  TCollection one, two;
  auto* item = new TItem(&one, &destroyed);
  // The move keeps the object alive; the counter reaches 1 only through Clear on the new
  // collection.
  item->SetCollection(&two);
  EXPECT_EQ(one.Count(), 0);
  EXPECT_EQ(two.IndexOf(item), 0);
  two.Clear();
  EXPECT_EQ(destroyed, 1);
}

// --- method pointers ---------------------------------------------------------------

class THandler {
 public:
  void OnA(int v) { Sum += v; }
  void OnB(int v) { Sum -= v; }
  virtual void OnVirtual(int) {}
  virtual ~THandler() = default;
  int Sum = 0;
};

class TOtherHandler {
 public:
  void OnA(int) {}
};

TEST(Methods, CompareByCodeNotByObject) {
  THandler x, y;
  // Equality looks at the bound function alone; Data is what tells the two objects apart.
  TMethod<int> xa(&x, &THandler::OnA), ya(&y, &THandler::OnA), xb(&x, &THandler::OnB);
  EXPECT_TRUE(xa == ya);  // same method, other object
  EXPECT_FALSE(xa == xb);
  EXPECT_EQ(xa.Data(), &x);
  EXPECT_NE(xa.Data(), ya.Data());
  TOtherHandler o;
  // The same method name and signature in an unrelated class is still another method.
  EXPECT_FALSE(xa == TMethod<int>(&o, &TOtherHandler::OnA));
  EXPECT_TRUE(TMethod<int>(&x, &THandler::OnVirtual) == TMethod<int>(&y, &THandler::OnVirtual));
  EXPECT_FALSE(TMethod<int>(&x, &THandler::OnVirtual) == xa);
}

TEST(Methods, CallTheBoundObject) {
  THandler x;
  TMethod<int> m(&x, &THandler::OnA);
  ASSERT_TRUE(m.Assigned());
  m(5);
  m(2);
  EXPECT_EQ(x.Sum, 7);
  TMethod<int> none;
  // A default-constructed method pointer tests as false, equals another empty one and differs from
  // any bound one.
  EXPECT_FALSE(none);
  EXPECT_TRUE(none == TMethod<int>());
  EXPECT_FALSE(none == m);
}

}  // namespace
