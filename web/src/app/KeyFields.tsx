/** The RANK and SEED boxes of a map key, as every view types them (hexadecimal text, read by the
 *  core as the desktop programs read it; the boxes keep what was typed). */
export function KeyFields({ rank, seed, onChange }: { rank: string; seed: string; onChange(key: { rank: string; seed: string }): void }) {
  const box = (name: 'rank' | 'seed', label: string, value: string) => (
    <label>
      {label}
      <input
        class="hex"
        name={name}
        value={value}
        maxLength={63}
        autoComplete="off"
        autoCapitalize="characters"
        spellcheck={false}
        onInput={(e) => onChange({ rank, seed, [name]: e.currentTarget.value })}
      />
    </label>
  );
  return (
    <>
      {box('rank', 'RANK', rank)}
      {box('seed', 'SEED', seed)}
    </>
  );
}
