// A component's mirror of a page store: it starts from the store's value,
// follows every notification while the component is shown and lets go of the
// store when the component goes away. Call it while a component is created.
import type { ValueStore } from '../../lib/value_store';

export interface Mirror<T> {
  readonly value: T;
}

export function mirror<T>(store: ValueStore<T>): Mirror<T> {
  // Values are replaced whole, never changed in place: no deep proxy.
  let value = $state.raw(store.value);
  $effect(() =>
    store.subscribe(() => {
      value = store.value;
    }),
  );
  return {
    get value() {
      return value;
    },
  };
}
