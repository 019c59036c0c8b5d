// A component's mirror of a page store: it starts from the store's value,
// takes the store's value again at every notification while the component is
// shown, and lets go of the store when the component goes away. Call it while
// a component is created.
//
// Every notification counts, also one that brings the value already held: a
// field that shows a mirror and keeps what the user typed over it (a writable
// `$derived` of the mirror) is put back to the store's value by it.
import type { ValueStore } from './value_store';

interface Mirror<T> {
  readonly value: T;
}

export function mirror<T>(store: ValueStore<T>): Mirror<T> {
  // Values are replaced whole, never changed in place: no deep proxy.
  let value = $state.raw(store.value);
  let notices = $state(0);
  $effect(() =>
    store.subscribe(() => {
      value = store.value;
      notices++;
    }),
  );
  return {
    get value() {
      void notices;
      return value;
    },
  };
}
