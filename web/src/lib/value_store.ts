// The page's one kind of observable value. `set` always notifies, even with
// the value already held: choosing the open workspace again reloads it.
export class ValueStore<T> {
  private _value: T;
  private listeners: Array<() => void> = [];

  constructor(initial: T) {
    this._value = initial;
  }

  get value(): T {
    return this._value;
  }

  set(value: T): void {
    this._value = value;
    for (const listener of [...this.listeners]) listener();
  }

  subscribe(listener: () => void): () => void {
    this.listeners.push(listener);
    return () => {
      const at = this.listeners.indexOf(listener);
      if (at >= 0) this.listeners.splice(at, 1);
    };
  }
}
